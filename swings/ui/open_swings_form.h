// open_swings_form.h — "Open Swings": the swing files of one chart, from
// which the user picks the one to load as the primary or the reference
// swings. OK with an empty list beeps, says so and keeps the dialog open.
#pragma once
#include "swings/swing_file_tables.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

class TfrmOpenSwings : public QDialog {
    Q_OBJECT
public:
    // Reads the tables of `db_folder` (the data folder when empty).
    explicit TfrmOpenSwings(QWidget* owner = nullptr, const std::string& db_folder = {});
    ~TfrmOpenSwings() override;

    void SetupForPrimary(int32_t chart_no);
    void SetupForReference(int32_t chart_no);
    // The selected row's SwingsNo; 0 without one.
    int32_t GetSwingsNo() const;
    // Replaces the message beep (tests count it).
    void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    QTableWidget* grdSwings = nullptr;
    QLabel* lblSwings = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadList();
    void OkClick();

    std::string db_folder_;
    int32_t chart_no_ = 0;
    std::vector<TNamedRow> rows_;
    std::string load_error_;  // why the swing files could not be read, when they could not
    std::function<void()> beep_;
};
