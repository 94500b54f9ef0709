#pragma once

#include <QLabel>
#include <QStringList>

namespace veskar {

// The page's line of notes: the latest note (a refusal, how a step ended) or
// how far the step under way has come. A note is told to a screen reader as
// it appears, wherever the focus is; progress is only shown.
class NoteLabel : public QLabel {
    Q_OBJECT
public:
    explicit NoteLabel(QWidget* parent = nullptr);

    // The first line on the page, the whole in the tooltip and to a reader.
    void showNote(const QStringList& lines);
    void showProgress(const QString& text);
    // What a screen reader reads on the line: the whole note, or the progress.
    const QString& spoken() const { return m_spoken; }

private:
    void announce(bool shownNow);
    QString m_spoken;
};

} // namespace veskar
