#pragma once

#include <QString>

// Messages to the user: one small service every window uses, so that tests can record the texts and answer the
// questions.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void warning(const QString& text) = 0;     // warning icon, OK
    virtual bool question(const QString& text) = 0;    // information icon, Yes / Cancel; true on Yes
    virtual void information(const QString& text) = 0; // information icon, OK
    virtual void error(const QString& text) = 0;       // error icon, OK
};

// Shows each message in a QMessageBox over the active window.
class MessageBoxDialogs final : public Dialogs {
public:
    void warning(const QString& text) override;
    bool question(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& text) override;
};
