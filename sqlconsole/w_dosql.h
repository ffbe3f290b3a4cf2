#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Dialogs;
class Session;
} // namespace platform

namespace sqlconsole {

// The SQL console: load or type one statement and run it on the session the
// opener has connected. It never connects, disconnects, commits or rolls back.
class w_dosql : public QDialog
{
    Q_OBJECT

public:
    w_dosql(platform::Session &session, platform::Dialogs &dialogs, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cb_1_clicked();
    void cb_3_clicked();
    void cb_4_clicked();

    platform::Session &m_session;
    platform::Dialogs &m_dialogs;

    QPushButton *cb_3;
    QPushButton *cb_1;
    QPushButton *cb_4;
    QPushButton *cb_2;
    QGroupBox *gb_1;
    QLabel *st_2;
    QPlainTextEdit *mle_1;
    QPlainTextEdit *mle_2;
};

} // namespace sqlconsole
