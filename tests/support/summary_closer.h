#pragma once
// The running program shows the Transaction Summary modally after a statement loads and
// after posting (the main window's View options, checked by default). Tests of the running
// program let this object press its OK whenever it is up, and count the showings; the lines
// each showing's grid held are kept (cells joined by "|", blanks run together).
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace testsupport {

class SummaryCloser {
public:
    SummaryCloser() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String("frmMVSum")) return;
            ++m_shown;
            QStringList lines;
            if (auto* view = modal->findChild<QAbstractItemView*>(QStringLiteral("flexMVSum"))) {
                const int rows = view->model()->rowCount(), cols = view->model()->columnCount();
                for (int r = 0; r < rows; ++r) {
                    QStringList cells;
                    for (int c = 0; c < cols; ++c)
                        cells << view->model()->index(r, c).data(Qt::DisplayRole).toString().simplified();
                    lines << cells.join(QLatin1Char('|'));
                }
            }
            m_lines.push_back(lines);
            QStringList titles;
            for (int i = 1; i <= 6; ++i)
                if (auto* label = modal->findChild<QLabel*>(QStringLiteral("lblRecTitle_%1").arg(i)))
                    titles << label->text();
            m_titles.push_back(titles);
            static_cast<QDialog*>(modal)->accept();
        });
        m_timer.start();
    }
    int Shown() const { return m_shown; }
    // What the last summary showed (empty before the first).
    QStringList Last() const { return m_lines.empty() ? QStringList() : m_lines.back(); }
    // The title lines above its grid (date, entity, ..., "Month: ...", account).
    QStringList LastTitles() const { return m_titles.empty() ? QStringList() : m_titles.back(); }

private:
    QTimer m_timer;
    int m_shown = 0;
    std::vector<QStringList> m_lines;
    std::vector<QStringList> m_titles;
};

} // namespace testsupport
