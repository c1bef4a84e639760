// An error thrown out of an event's handler: with the program's handling set, the window and
// what was typed in it stay, the undo runs at once and the box comes after the event; with none,
// the error goes on as before.
#include "platform/desktop/escaped_errors.h"
#include "support/hands.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Thrower : QWidget {
    Thrower() {
        auto* column = new QVBoxLayout(this);
        field = new QLineEdit(this);
        button = new QPushButton("Go", this);
        column->addWidget(field);
        column->addWidget(button);
        connect(button, &QPushButton::clicked, this, [] { throw std::runtime_error("server went away"); });
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (throwOnResize) throw std::runtime_error("lost in a resize");
    }
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    bool throwOnResize = false;
};

struct Handled {
    int undone = 0;
    int undoneBeforeTold = -1;
    QStringList told;
    Handled() {
        desk::SetEscapedErrorHandling({[this](std::exception_ptr) { ++undone; },
                                       [this](std::exception_ptr e) {
                                           undoneBeforeTold = undone;
                                           try {
                                               std::rethrow_exception(e);
                                           } catch (const std::exception& x) {
                                               told << x.what();
                                           }
                                       }});
    }
    ~Handled() { desk::SetEscapedErrorHandling({}); }
};

QString What(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    }
    return {};
}

} // namespace

TEST(EscapedErrors, ACommandsErrorIsUndoneAtOnceAndToldAfterTheEventTheWindowKept) {
    Handled h;
    Thrower w;
    ASSERT_NO_FATAL_FAILURE(hands::Show(&w));
    w.field->setFocus();
    QTest::keyClicks(w.field, "typed 12.50");
    QTest::mouseClick(w.button, Qt::LeftButton);
    EXPECT_EQ(h.undone, 1);
    EXPECT_TRUE(h.told.isEmpty()) << "told inside the click";
    hands::Settle();
    EXPECT_EQ(h.told, QStringList{"server went away"});
    EXPECT_EQ(h.undoneBeforeTold, 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.field->text(), "typed 12.50");
    // The window works on: the next click is handled the same way.
    QTest::mouseClick(w.button, Qt::LeftButton);
    hands::Settle();
    EXPECT_EQ(h.told.size(), 2);
}

TEST(EscapedErrors, NoBoxInsideAResize) {
    Handled h;
    Thrower w;
    ASSERT_NO_FATAL_FAILURE(hands::Show(&w));
    w.throwOnResize = true;
    w.resize(w.width() + 40, w.height() + 30);
    EXPECT_EQ(h.undone, 1);
    EXPECT_TRUE(h.told.isEmpty());
    w.throwOnResize = false;
    hands::Settle();
    EXPECT_EQ(h.told, QStringList{"lost in a resize"});
}

TEST(EscapedErrors, WithoutHandlingTheErrorGoesOnAsBefore) {
    desk::SetEscapedErrorHandling({});
    Thrower w;
    ASSERT_NO_FATAL_FAILURE(hands::Show(&w));
    EXPECT_THROW(QTest::mouseClick(w.button, Qt::LeftButton), std::runtime_error);
    // Outside any event, the call hands its error to the handling the same way.
    Handled h;
    std::exception_ptr seen;
    desk::SetEscapedErrorHandling({[&](std::exception_ptr e) { seen = e; }, {}});
    EXPECT_FALSE(desk::DeliverHandlingErrors([]() -> bool { throw std::runtime_error("plain"); }));
    EXPECT_EQ(What(seen), "plain");
    desk::SetEscapedErrorHandling({});
}
