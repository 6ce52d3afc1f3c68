// edit_list_base_form.h — the editor of a list kept in QV.INI, first of all
// the symbol history [Symbols] ("Edit Symbol History"): delete, move, sort
// and clear its entries; "OK" writes the list and its sorted flag back,
// "Cancel" writes nothing.
#pragma once
#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

class TEditListBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditListBaseForm(QWidget* parent = nullptr);

    // Makes the editor of the symbol history and shows it modally.
    static void EditSymbolHistory(QWidget* parent);

    QListWidget* ListBox;
    QPushButton* DeleteButton;
    QPushButton* UpButton;
    QPushButton* DownButton;
    QCheckBox* SortedCheck;
    QPushButton* ClearAllButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;

protected:
    virtual void LoadList();
    virtual void SaveList();
    virtual void SetCaption();
    void showEvent(QShowEvent* event) override;

private:
    void UpdateButtons();
    void MoveSelected(int step);
    bool loaded_ = false;
};
