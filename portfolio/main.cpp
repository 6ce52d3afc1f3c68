// main.cpp — the portfolio manager program Folimar5.
#include <QApplication>

#include "portfolio/ui/portfolio_entries.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
