// scan_failures.h — until the portfolio manager's failure list and caption rule land.
#pragma once
#include <string>
#include <vector>

class QWidget;

void ShowScanFailures(QWidget* parent, const std::vector<std::string>& failures);
std::string ScanPortfolioCaption(const std::string& name);
