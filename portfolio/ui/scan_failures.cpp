/*
 * Reports failed scan files in one prompt message, a line each, and builds the scanner's caption
 * from a portfolio name with its outer blanks cut.
 */
#include "portfolio/ui/scan_failures.h"

#include "core/prompt.h"

void ShowScanFailures(QWidget*, const std::vector<std::string>& failures) {
    std::string text = "There were failures with the following files:";
    for (const std::string& f : failures) text += "\n" + f;
    CurrentPrompt().ShowMessage(text, "");
}

std::string ScanPortfolioCaption(const std::string& name) {
    const size_t first = name.find_first_not_of(' ');
    const size_t last = name.find_last_not_of(' ');
    // An empty or all-blank name gives "Portfolio - []".
    return "Portfolio - [" + (first == std::string::npos ? std::string() : name.substr(first, last - first + 1)) + "]";
}
