// Form1 in Qt Widgets: the form table (form/form1.h) drawn as widgets, and the
// four buttons' handlers.
#pragma once

#include "engine/roll_list.h"
#include "form/form1.h"
#include "runtime/runtime_services.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string_view>

class QLineEdit;

namespace textdice::ui {

// The face itself where the system has it, otherwise the first substitute that
// the system has, otherwise the face (left to Qt's own fallback).
QString ResolveFontFamily(const QString &face, const QStringList &substitutes);

// The controls' font: the table's face at its size, resolved once through the
// substitutes. Qt would find a substitute by itself, but only after a search
// through every installed font for the missing face, which costs more than the
// rest of start-up's font work together.
QFont ControlFont();

class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

private slots:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

private:
    using Handler = void (Form1::*)();
    // The slot for a click on the named button; none for other controls.
    static Handler HandlerOf(std::string_view name);

    // Does what the table says a click on button does.
    void Click(const form::Control &button);

    QLineEdit *text1_;     // input
    QLineEdit *text2_;     // output
    RuntimeRandom random_; // the program's one generator
};

} // namespace textdice::ui
