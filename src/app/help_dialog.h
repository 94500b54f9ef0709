#pragma once

#include <QWidget>

#include <array>

class QIcon;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace veskar {

// The help window: thirteen lines of instructions beside the main window.
// OK hides it; its close box destroys it.
class HelpDialog : public QWidget {
    Q_OBJECT
public:
    explicit HelpDialog(const QIcon& icon);

    static QString lineText(int label);
    static int lineTop(int label); // in twips

    std::array<QLabel*, 13> Label1{};
    QPushButton* OKButton = nullptr;
    // The second page: what the panel does beyond the thirteen lines.
    QPushButton* MoreButton = nullptr;
    QTextBrowser* MorePage = nullptr;
    // Shows the second page, or the first again.
    void showMore(bool more);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // On a screen narrower than the window, its lines wrap to fit.
    void fitToScreen();

    bool m_placed = false;
};

} // namespace veskar
