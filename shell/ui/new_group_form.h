// new_group_form.h — the small dialog that asks for the name of a new
// workspace group inside a parent folder. A name that exists there already,
// or that would reach outside the parent (a separator, ".."), is refused.
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TnewGroupForm : public QDialog {
    Q_OBJECT
public:
    explicit TnewGroupForm(const QString& parent_folder, QWidget* parent = nullptr);
    // The name typed, trimmed.
    QString GroupName() const;

    QLabel* ParentLabel;
    QLineEdit* NameEdit;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    void OkClick();
    QString parent_folder_;
};
