#pragma once
// The valuation date's box (the one-field edit box) answered from a queue each time it is
// shown: each step sees the box as shown (caption, prompt, offered text) and presses a
// button. A box shown with no answer left fails the test and is cancelled; answers left over
// fail it too.
#include "ui/toolkit/frmEditBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

class DateBoxDriver {
public:
    struct Shown {
        QString caption, prompt, text;
    };
    DateBoxDriver() {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    ~DateBoxDriver() { EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " date box answers left over"; }
    // Types text (unless null) and presses OK.
    DateBoxDriver& Ok(const char* text = nullptr) {
        m_steps.push_back([text](mv::frmEditBox* box) {
            if (text) box->txtEditField[0]->setText(QString::fromLatin1(text));
            box->cmdEditBox[1]->click();
        });
        return *this;
    }
    // Types the text over the offered one, as a user does, and presses OK.
    DateBoxDriver& Type(const QString& text) {
        m_steps.push_back([text](mv::frmEditBox* box) {
            QLineEdit* field = box->txtEditField[0];
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
            QTest::mouseClick(box->cmdEditBox[1], Qt::LeftButton);
        });
        return *this;
    }
    // Answers still waiting for their box.
    size_t Waiting() const { return m_steps.size(); }
    DateBoxDriver& Cancel() {
        m_steps.push_back([](mv::frmEditBox* box) { box->cmdEditBox[2]->click(); });
        return *this;
    }
    const std::vector<Shown>& Showings() const { return m_shown; }

private:
    void Poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<mv::frmEditBox*>(w);
            if (!box || !box->isVisible() || box->objectName() != QLatin1String("frmEditBox")) continue;
            if (m_steps.empty()) {
                ADD_FAILURE() << "date box shown without an answer";
                box->cmdEditBox[2]->click();
                return;
            }
            m_shown.push_back({box->windowTitle(), box->lblPrompt[0]->text(), box->txtEditField[0]->text()});
            auto step = std::move(m_steps.front());
            m_steps.pop_front();
            step(box);
            return;
        }
    }
    QTimer m_timer;
    std::deque<std::function<void(mv::frmEditBox*)>> m_steps;
    std::vector<Shown> m_shown;
};

} // namespace testsupport
