#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;

namespace platform {
class Settings;
} // namespace platform

namespace tethra {

class kvt_cb;
class kvt_sle;

// Asks for the name of a new connection profile. The name is handed back as
// typed; checking it is the caller's.
class w_newcon : public QDialog
{
    Q_OBJECT

public:
    explicit w_newcon(const platform::Settings &settings, QWidget *parent = nullptr);

    // The name after "确定"; empty after "取消" or the close box.
    QString connectionName() const;

    QLabel *const p_1;
    QLabel *const st_1;
    kvt_sle *const sle_1;
    kvt_cb *const cb_3;
    kvt_cb *const cb_4;
    QGroupBox *const gb_1;
    QLabel *const shl_1;
    QLabel *const shl_2;
};

} // namespace tethra
