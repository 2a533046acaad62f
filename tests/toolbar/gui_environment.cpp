// The same application object as the shell's GUI tests.
#include "shell/gui_environment.cpp"
