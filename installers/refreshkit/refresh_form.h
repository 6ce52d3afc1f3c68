// refresh_form.h — TForm1, the "Copy Previous QV Files" window of Refreshkit,
// and TRunInstructionsForm, the closing note "QV Installation Complete".
#pragma once
#include <QDialog>

#include <filesystem>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

class TForm1 : public QDialog {
    Q_OBJECT
public:
    // `base_folder`: the new installation; the previous one is found beside it.
    explicit TForm1(std::filesystem::path base_folder, QWidget* parent = nullptr);

    // Questions and messages (Yes/No and a message box; tests script them),
    // the folder dialog, and the closing note.
    std::function<bool(const QString&)> confirm;
    std::function<void(const QString&)> show_message;
    std::function<QString()> choose_folder;
    std::function<void()> show_closing_note;

    void FindPreviousFolder();
    void CopyButtonClick();
    void CopyUserFolders();

    const std::filesystem::path& PreviousFolder() const { return previous_; }

    QPushButton* CopyButton;
    QPushButton* DoNotCopyButton;
    QLabel* StatusLabel;
    QListWidget* ErrorList;

protected:
    void done(int result) override;

private:
    std::filesystem::path base_;
    std::filesystem::path previous_;
};

class TRunInstructionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TRunInstructionsForm(QWidget* parent = nullptr);
};
