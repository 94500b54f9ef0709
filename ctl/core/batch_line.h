#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veskar::ctl {

// One line of a batch file cut into the words a shell would give the same
// command: words part at spaces and tabs; double quotes keep spaces in a word
// ("/srv/show/Act 2.vsk") and are dropped; inside quotes a backslash keeps
// the quote or backslash after it. A line that is blank or starts with #
// holds no words.
struct BatchLine {
    std::vector<std::string> words;
    std::string error; // set when the line cannot be split (an unclosed quote)
};

BatchLine splitBatchLine(std::string_view line);

} // namespace veskar::ctl
