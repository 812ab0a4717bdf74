// Runs the real duvrel-cli with arguments and a standard input, and collects
// what it writes and how it ends.
#pragma once

#include <string>
#include <vector>

namespace duvrel::cli::testing {

struct CliResult {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or 128 + the signal that ended it
};

// The standard input is a pipe holding input (written while the program
// runs, so large inputs and outputs cannot block each other); standard
// output and error are pipes.
CliResult RunCli(const std::vector<std::string>& args, const std::string& input = "");

// Starts the program with the given descriptors as its standard input,
// output and error, and returns its process id.
int SpawnCli(const std::vector<std::string>& args, int in, int out, int err);

// Waits for the program to end: its exit status, or 128 + the signal.
int WaitCli(int pid);

// The path of the program under test.
const char* CliPath();

}  // namespace duvrel::cli::testing
