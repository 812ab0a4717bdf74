/*
 * Runs the program as a child process and talks to it over pipes. RunCli starts it through
 * SpawnCli, feeds and drains it in one poll loop, and collects its status with WaitCli once both
 * output streams have ended. A caller that uses SpawnCli directly has to close its own copies of
 * the child's descriptors and call WaitCli itself. Failures to set up or start throw
 * std::runtime_error.
 */
#include "run_cli.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>
#include <stdexcept>

namespace duvrel::cli::testing {

const char* CliPath() { return DUVREL_CLI_PATH; }

int SpawnCli(const std::vector<std::string>& args, int in, int out, int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  // The emulator's words (none in a native build), then the program.
  std::vector<std::string> words;
  std::istringstream emulator(DUVREL_CLI_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
  words.push_back(CliPath());
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must not change from here until the spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Returns the error number itself rather than setting errno, and looks up a name without a slash
  // in PATH.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start the program");
  return pid;
}

// Tries again when a signal interrupts the wait. An end by SIGKILL, signal 9, gives 137.
int WaitCli(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

CliResult RunCli(const std::vector<std::string>& args, const std::string& input) {
  // A program that stops reading early must not kill the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // Close-on-exec keeps the child from inheriting the test's pipe ends. With a copy of its own
  // input's write end it would never see the end of input.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const int pid = SpawnCli(args, in[0], out[1], err[1]);
  // While the test held these write ends open, its reads would never reach the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);

  CliResult result;
  std::size_t written = 0;
  int to_child = in[1];
  if (input.empty()) {
    close(to_child);
    to_child = -1;
  } else {
    // A blocking write of a large input could stop here while the child waits for its output to be
    // read.
    fcntl(to_child, F_SETFL, O_NONBLOCK);
  }
  bool out_open = true, err_open = true;
  char buf[65536];
  while (out_open || err_open) {
    // poll skips the negative descriptors of closed streams.
    pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                     {err_open ? err[0] : -1, POLLIN, 0},
                     {to_child, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    if (to_child >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(to_child, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // Closing tells the child that the input has ended. EAGAIN only means a full pipe; another
      // error, such as a closed reader, gives up the rest.
      if (written == input.size() || (n < 0 && errno != EAGAIN)) {
        close(to_child);
        to_child = -1;
      }
    }
    for (int i = 0; i < 2; ++i) {
      // A hangup may come without POLLIN; the read then returns 0 and closes the stream.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
      } else {
        (i == 0 ? out_open : err_open) = false;
      }
    }
  }
  // Still open if the child closed its outputs before taking all the input.
  if (to_child >= 0) close(to_child);
  close(out[0]);
  close(err[0]);
  result.status = WaitCli(pid);
  return result;
}

}  // namespace duvrel::cli::testing
