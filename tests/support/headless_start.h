// The headless front end's start-up on a command line given as words, the
// program's name first, as the tests that start a game in process give it.
#ifndef PELKO_TESTS_SUPPORT_HEADLESS_START_H
#define PELKO_TESTS_SUPPORT_HEADLESS_START_H

#include <string>
#include <vector>

#include "headless/startup.h"

namespace pelko_test {

// start_up, or start_up_and_launch when launch is set, on the words.
inline void start_up_headless(std::vector<std::string> words, bool launch = false)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    if (launch)
        headless::start_up_and_launch(static_cast<int>(words.size()), argv.data());
    else
        headless::start_up(static_cast<int>(words.size()), argv.data());
}

}  // namespace pelko_test

#endif
