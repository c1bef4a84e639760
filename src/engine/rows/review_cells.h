#pragma once
// The review columns of a downloaded row, derived from its broker columns by transaction
// code when the loaded file is audited.
#include <QString>

namespace mv {

// Fills the review cells of `row` for the code; codeIndex receives the code's index (0 for an
// unknown code, which is reported) and signedAmount the row's amount, positive for deposits
// and negative for charges (0 for codes that move no money).
void DeriveReviewCells(int row, const QString& code, int& codeIndex, double& signedAmount);

} // namespace mv
