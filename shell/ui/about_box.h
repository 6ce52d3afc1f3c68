// about_box.h — the about box, also shown as the splash screen at start-up.
#pragma once
#include <QDialog>

class QLabel;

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
