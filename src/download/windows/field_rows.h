#pragma once
// Labels beside their fields, as the sign-on windows lay them out.
#include <initializer_list>
#include <utility>

class QGridLayout;
class QWidget;

namespace mv {

// One row of the grid a pair, from row 0 down: the label in column 0, its field in column 1.
void AddFieldRows(QGridLayout* grid, std::initializer_list<std::pair<QWidget*, QWidget*>> rows);

} // namespace mv
