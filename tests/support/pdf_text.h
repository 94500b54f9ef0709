#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace veskar::test {

// The PDF's text as pdftotext lays it out; empty when it cannot be read.
inline QString pdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs of white space as one space: a name or a route line is found whole
// however the layout spaced it.
inline QString squeezed(QString text) {
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

} // namespace veskar::test
