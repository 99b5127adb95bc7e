// Comparison of a program's text output with expected text, line by line,
// where placeholders stand for what changes from run to run.
#ifndef QUIRAN_TESTKIT_TEXT_COMPARE_H
#define QUIRAN_TESTKIT_TEXT_COMPARE_H

#include <string>

// Placeholders in expected text: a creation time ("%Y-%m-%dT%H:%M:%S") and a
// log stamp ("%d-%m-%Y %H:%M:%S").
extern const char* const kCreationTime;
extern const char* const kStamp;

// Compares line by line; a line holding a placeholder matches by pattern.
// Returns an empty text when they agree, else a description of the first
// difference.
std::string differences(const std::string& actual, const std::string& expected);

// text with every mark (e.g. "@ROOT@") in it replaced by value.
std::string replaceMarks(std::string text, const std::string& mark, const std::string& value);

#endif
