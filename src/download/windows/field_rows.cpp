/*
 * Fills a two-column grid from label and field pairs, taking one row down per pair.
 */
#include "download/windows/field_rows.h"

#include <QGridLayout>

namespace mv {

void AddFieldRows(QGridLayout* grid, std::initializer_list<std::pair<QWidget*, QWidget*>> rows) {
    int row = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
}

} // namespace mv
