// Start-up timing: when the watched widget has painted its first frame, print
// the wall-clock time in nanoseconds and leave the event loop.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

class FirstFrameProbe : public QObject {
 public:
  explicit FirstFrameProbe(QWidget* watched) : QObject(watched) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // The frame is flushed once this paint returns; quit after it.
      QTimer::singleShot(0, qApp, [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QApplication::exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};
