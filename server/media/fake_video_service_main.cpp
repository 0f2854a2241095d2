// The loopback fake of the video service as a program of its own, for the
// benchmark: prints its port, then answers until SIGTERM or SIGINT.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "media/fake_video_service.h"

int main(int argc, char** argv) {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // the serving threads inherit the mask

  pelorin::test::FakeVideoService fake(argc > 1 ? std::atoi(argv[1]) : 0);
  for (int i = 0; i < 50; ++i) {
    char id[12];
    std::snprintf(id, sizeof id, "song%07d", i);
    fake.videos[id] = "Hymn number " + std::to_string(i);
  }
  std::cout << fake.port() << std::endl;
  int sig = 0;
  sigwait(&stop, &sig);
  return 0;
}
