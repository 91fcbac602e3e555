// Input text files, read as in text mode on the platform the files come from: a "\r\n" line
// end reads as "\n", so projects written on either platform give the same values.
#pragma once

#include <cstdio>

// Opens name for reading with "\r\n" read as "\n". nullptr when it cannot be opened.
// Close with fclose as any stream.
FILE* open_text(const char* name);

// Line number (from 1) of the read position of a stream opened by open_text; 0 for others.
int text_line(FILE* stream);
