// The program's own start-up, unchanged, printing the time of the first frame
// in which the decimal field shows the converted 7, then ending.
#include "../Application.h"
#include "../DuvrelU.h"
#include "first_frame.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, [](TApplication& application) {
    application.CreateForm(FormDuvrel);
    new FirstFrameProbe(FormDuvrel->EditReal);
  });
}
