#pragma once

#include <QWidget>

#include <array>

class QIcon;
class QLabel;
class QPushButton;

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    // On a screen narrower than the window, its lines wrap to fit.
    void fitToScreen();

    bool m_placed = false;
};

} // namespace veskar
