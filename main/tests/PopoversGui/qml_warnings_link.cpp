// The warning collector of the window's view tests, compiled into this program too.
#include "Window/qml_warnings.cpp"
