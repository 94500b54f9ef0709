#pragma once

#include "remote/osc_message.h"

#include <QString>

#include <vector>

namespace veskar::test {

// "s:d12 i:-3 f:0.5 T": a message's arguments, one word each; any other word
// is its first letter's type tag alone.
inline std::vector<remote::OscArgument> oscArguments(const QString& words) {
    std::vector<remote::OscArgument> args;
    for (const QString& word : words.split(u' ', Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("s:")))
            args.push_back(remote::OscArgument::string(word.mid(2).toStdString()));
        else if (word.startsWith(QLatin1String("i:")))
            args.push_back(remote::OscArgument::integer(word.mid(2).toInt()));
        else if (word.startsWith(QLatin1String("f:")))
            args.push_back(remote::OscArgument::real(word.mid(2).toFloat()));
        else
            args.push_back(remote::OscArgument::tag(word.at(0).toLatin1()));
    }
    return args;
}

} // namespace veskar::test
