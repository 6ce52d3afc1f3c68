// about_box.h — the about box, also shown as the splash screen at start-up.
#pragma once
#include <QDialog>

class QLabel;

// The maker's lines under the picture: name, address, telephone, web and
// mail addresses, and the trademark line.
inline constexpr const char* kMakerLines[] = {
    "Quovane Market Software",
    "14 Harbour Row, Eastfield EF2 7QA",
    "Telephone +44 20 7946 0321",
    "www.quovane.example",
    "support@quovane.example",
    "Quovane\u2122 is a trademark of Quovane Market Software.",
};

class TAboutQV : public QDialog {
    Q_OBJECT
public:
    explicit TAboutQV(QWidget* parent = nullptr);
    QLabel* VersionLabel() const { return version_label_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* version_label_ = nullptr;
    QWidget* panel_ = nullptr;
    QLabel* picture_ = nullptr;
};
