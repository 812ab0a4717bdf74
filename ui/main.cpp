/*
 * Starts the converter by handing RunProgram the step that creates its window.
 */
#include "Application.h"
#include "DuvrelU.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv,
                    [](TApplication& application) { application.CreateForm(FormDuvrel); });
}
