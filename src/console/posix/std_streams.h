#pragma once

// Opens /dev/null on any of standard input, output and error that is
// closed, so that no file the program opens later takes one of their
// numbers: the screen's text never lands in a file, nor a read in one.
void OpenClosedStandardStreams();
