#include "idledialog.h"

#include "ui_idledialog.h"
#include "widgets/uimetrics.h"

#include <QCloseEvent>
#include <QKeyEvent>

IdleDialog::IdleDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::IdleDialog)
    , m_countdownTimer(new QTimer(this))
{
    ui->setupUi(this);
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
    setStyleSheet(appStyleSheet);

    for (QPushButton *button : {ui->yesButton, ui->noButton}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(scaledPx(70));
    }
    ui->label->setAlignment(Qt::AlignCenter);
    setUpRoundBar();

    connect(m_countdownTimer, &QTimer::timeout, this, &IdleDialog::countdownStep);
    // An answer ends the count: a late step must not turn "Yes" into "No".
    connect(this, &QDialog::finished, m_countdownTimer, &QTimer::stop);
    m_countdownTimer->start(1000);
}

IdleDialog::~IdleDialog()
{
    m_countdownTimer->stop();
    delete ui;
}

void IdleDialog::setUpRoundBar()
{
    RoundProgressBar *bar = ui->roundBar;
    bar->setMinimum(0);
    bar->setMaximum(CountdownSeconds);
    bar->setValue(0);
    bar->setStyleSheet(QStringLiteral("background-color: white"));
    bar->setFixedSize(px80, px80);

    QPalette palette = this->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Window, Qt::white);
        palette.setBrush(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Highlight, QColor(0x25, 0x67, 0xc0));
    }
    bar->setPalette(palette);
    bar->setFormat(QStringLiteral("%v"));
    bar->setDecimals(0);
    bar->setOutlinePenWidth(px10);
    bar->setDataPenWidth(px10);
}

void IdleDialog::countdownStep()
{
    ++m_counter;
    ui->roundBar->setValue(m_counter);
    if (m_counter > CountdownSeconds - 1) {
        m_countdownTimer->stop();
        reject();
    }
}

void IdleDialog::on_yesButton_clicked()
{
    accept();
}

void IdleDialog::on_noButton_clicked()
{
    reject();
}

void IdleDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        accept();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void IdleDialog::closeEvent(QCloseEvent *event)
{
    // A dialog that has already been answered keeps its answer.
    if (isVisible())
        accept();
    event->accept();
}

void IdleDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
