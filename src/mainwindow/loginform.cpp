#include "loginform.h"

#include "api/enqueueapirequest.h"
#include "api/forgotpasswordapi.h"
#include "api/loginapi.h"
#include "api/serviceconstants.h"
#include "core/desktopopener.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settingswriter.h"
#include "entities/user.h"
#include "platform/widgets/stylebackground.h"
#include "recording/mediawarmup.h"
#include "widgets/buttonlabel.h"
#include "widgets/lineeditnote.h"
#include "widgets/linklabel.h"
#include "widgets/rawimage.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSemaphore>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kLastEmailKey = QStringLiteral("Authentication/last_email");
const QColor kFieldBorder(0x38, 0x6a, 0xb3);
const QColor kErrorBorder(0xb4, 0x08, 0x00);
const QColor kBackground(0x2d, 0x5d, 0xa3);
const QColor kSignupColor(0x7e, 0xa8, 0xe8);

// The logo at the given height in device pixels. The build has scaled it to
// the heights of the interface scales (assets/logo): decoding and scaling the
// 512-pixel original would be most of the page's cost. Other heights are
// scaled here. Qt converts an image of this size in slices on the global
// thread pool, starting a thread (each with a malloc arena of its own) for
// every slice on the first start. On a thread of that pool it converts on
// that thread alone. When the pool has no thread to spare, the logo is made
// here.
QImage scaledLogo(int height)
{
    QFile prescaled(QStringLiteral(":/assets/images/logo/scaled/logo-%1.raw").arg(height));
    if (prescaled.open(QIODevice::ReadOnly)) {
        const QImage logo = decodeRawImage(prescaled.readAll());
        if (logo.height() == height)
            return logo;
        qWarning() << "LoginForm: the scaled logo" << prescaled.fileName() << "is damaged";
    }
    const auto make = [height] {
        return QImage(QStringLiteral(":/assets/images/logo/new_logo_512x512.png"))
            .scaledToHeight(height, Qt::SmoothTransformation);
    };
    QImage logo;
    QSemaphore done;
    if (!QThreadPool::globalInstance()->tryStart([&logo, &done, &make] {
            logo = make();
            done.release();
        }))
        return make();
    done.acquire();
    return logo;
}

void setPixelSize(QWidget *widget, int pixelSize)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    widget->setFont(font);
}

} // namespace

LoginForm::LoginForm(QWidget *parent)
    : QWidget(parent)
    , m_loginApi(new LoginAPI(this))
    , m_forgotPasswordApi(new ForgotPasswordAPI(this))
{
    buildUi();
    connect(m_loginApi, &BaseAPI::finished, this, &LoginForm::onLoginSuccess);
    connect(m_loginApi, &BaseAPI::error, this, &LoginForm::onLoginError);
    // A sent reset signs nobody in; its failure shows like a sign-in's.
    connect(m_forgotPasswordApi, &BaseAPI::finished, this, &LoginForm::onPasswordResetSent);
    connect(m_forgotPasswordApi, &BaseAPI::error, this, &LoginForm::onLoginError);
    // A 401 reaches no error handler: without this the form would wait for
    // good.
    connect(m_loginApi, &BaseAPI::authenticationError, this, &LoginForm::onRefused);
    for (LineEditNote *field : {m_email, m_password}) {
        connect(field, &QLineEdit::textChanged, this, &LoginForm::clearPopoverError);
        connect(field, &QLineEdit::textChanged, field, &LineEditNote::updateStyleSheet);
        connect(field, &QLineEdit::returnPressed, m_loginButton, &ButtonLabel::clicked);
    }
    connect(m_loginButton, &ButtonLabel::clicked, this, &LoginForm::onLoginButtonClicked);
    connect(m_signupLabel, &LinkLabel::clicked, this, &LoginForm::onSignupLabelClicked);
    resetToLogin();
    m_email->setText(lastEmail());
    m_email->setFocus(Qt::OtherFocusReason);
}

LoginForm::~LoginForm() = default;

void LoginForm::buildUi()
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/images/logo_new.ico")));
    const QString colour = kBackground.name();
    setStyleSheet(QStringLiteral(".QWidget#scrollAreaWidgetContents { background: %1; }\n"
                                 ".QFrame#formFrame { background: %1; border: none; }")
                      .arg(colour));
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);

    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *row = new QHBoxLayout(contents);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    auto *column = new QVBoxLayout;
    row->addLayout(column);
    row->addStretch();
    scroll->setWidget(contents);

    auto *container = new QWidget(contents);
    container->setObjectName(QStringLiteral("containerWidget"));
    container->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(container);
    column->addStretch();
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);

    m_formFrame = new QFrame(container);
    m_formFrame->setObjectName(QStringLiteral("formFrame"));
    m_formFrame->setFrameShape(QFrame::StyledPanel);
    m_formFrame->setFrameShadow(QFrame::Raised);
    m_formFrame->setMinimumWidth(scaledPx(380));
    containerLayout->addWidget(m_formFrame);
    auto *form = new QVBoxLayout(m_formFrame);
    form->setSpacing(scaledPx(23));
    form->setContentsMargins(px20, px20, px20, px20);
    form->setAlignment(Qt::AlignHCenter);

    auto *logoLayout = new QVBoxLayout;
    logoLayout->setSpacing(px14);
    m_logoLabel = new QLabel(m_formFrame);
    m_logoLabel->setObjectName(QStringLiteral("logoLabel"));
    m_logoLabel->setAlignment(Qt::AlignCenter);
    const qreal ratio = devicePixelRatioF();
    QPixmap logo = QPixmap::fromImage(scaledLogo(int(scaledPx(70) * ratio)));
    logo.setDevicePixelRatio(ratio);
    m_logoLabel->setPixmap(logo);
    logoLayout->addWidget(m_logoLabel);
    m_tavoLabel = new QLabel(QStringLiteral("TAVO"), m_formFrame);
    m_tavoLabel->setObjectName(QStringLiteral("tavoLabel"));
    QFont days(QStringLiteral("Days One"));
    days.setPixelSize(px18);
    m_tavoLabel->setFont(days);
    m_tavoLabel->setStyleSheet(QStringLiteral("color: white"));
    m_tavoLabel->setAlignment(Qt::AlignCenter);
    logoLayout->addWidget(m_tavoLabel);
    form->addLayout(logoLayout);
    form->addSpacerItem(new QSpacerItem(1, px15, QSizePolicy::Minimum, QSizePolicy::Minimum));

    m_email = new LineEditNote(m_formFrame);
    m_email->setObjectName(QStringLiteral("emailLineEdit"));
    m_email->setPlaceholderText(tr("Email"));
    setPixelSize(m_email, px15);
    m_email->setMaximumWidth(loginFieldMaxWidth);
    form->addWidget(m_email);

    m_password = new LineEditNote(m_formFrame);
    m_password->setObjectName(QStringLiteral("passwordLineEdit"));
    m_password->setPlaceholderText(tr("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    setPixelSize(m_password, px15);
    m_password->setFixedHeight(scaledPx(51));
    m_password->setMaximumWidth(loginFieldMaxWidth);
    form->addWidget(m_password);

    m_loginButton = new ButtonLabel(m_formFrame);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    setPixelSize(m_loginButton, px15);
    m_loginButton->setFixedHeight(scaledPx(51));
    m_loginButton->setMaximumWidth(loginFieldMaxWidth);
    form->addWidget(m_loginButton);
    form->addSpacerItem(new QSpacerItem(1, px45, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_signupLabel = new LinkLabel(m_formFrame);
    m_signupLabel->setObjectName(QStringLiteral("signupLabel"));
    m_signupLabel->setText(tr("Don't have an account? Register for free"));
    m_signupLabel->setAlignment(Qt::AlignCenter);
    m_signupLabel->setStyleSheet(QStringLiteral("color: %1").arg(kSignupColor.name()));
    setPixelSize(m_signupLabel, px13);
    form->addWidget(m_signupLabel);
}

void LoginForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown in the window (at start or after sign-out): typing goes to the
    // e-mail field unless a field already has the focus.
    if (!m_email->hasFocus() && !m_password->hasFocus())
        m_email->setFocus(Qt::OtherFocusReason);
}

void LoginForm::paintEvent(QPaintEvent *)
{
    paintStyledBackground(this);
}

QString LoginForm::lastEmail()
{
    return SettingsWriter::shared().value(kLastEmailKey).toString();
}

QString LoginForm::simplifiedEmail() const
{
    return m_email->text().simplified();
}

bool LoginForm::validateEmail()
{
    static const QRegularExpression shape(QStringLiteral("^.+@.+\\..+$"));
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QString email = simplifiedEmail();
    if (shape.match(email).hasMatch() && !blank.match(email).hasMatch())
        return true;
    showFieldError(tr("Email is not a valid email address."), m_email);
    return false;
}

bool LoginForm::validatePassword()
{
    if (!m_password->text().isEmpty())
        return true;
    showFieldError(tr("Password can not be blank"), m_password);
    return false;
}

void LoginForm::onLoginButtonClicked()
{
    login();
}

void LoginForm::login()
{
    if (!validateEmail() || !validatePassword())
        return;
    enqueueApiRequest(m_loginApi, simplifiedEmail(), m_password->text());
    // The main form that a sign-in leads to makes voice recorders: their
    // library and GStreamer get ready while the request is out. A program
    // that stays signed out loads neither.
    MediaWarmUp::shared().start();
    m_loginButton->startSpinner();
    m_loginButton->setEnabled(false);
}

void LoginForm::showFieldError(const QString &text, LineEditNote *field)
{
    field->setNote(text);
    field->setBorderColor(kErrorBorder);
}

void LoginForm::clearPopoverError()
{
    for (LineEditNote *field : {m_email, m_password}) {
        field->setNote(QString());
        field->setBorderColor(kFieldBorder);
    }
}

void LoginForm::onLoginSuccess()
{
    if (!m_loginApi->tokenReceived()) {
        // Signed in without a token, every later call would be refused and
        // the form would come back without a word.
        qWarning().noquote() << "onLoginError: the sign-in reply is not JSON or holds no token";
        showFieldError(tr("The service's answer could not be read. Please try again."), m_email);
        setLoginButtonEnabled(true);
        return;
    }
    m_password->clear();
    saveLastEmail();
    emit authorized(m_loginApi->appInit());
    setLoginButtonEnabled(true);
}

void LoginForm::onPasswordResetSent()
{
    qInfo() << "LoginForm: password reset sent";
    clearPopoverError();
    setLoginButtonEnabled(true);
}

void LoginForm::onLoginError()
{
    // The request that failed: the sign-in or the password reset.
    const BaseAPI *api = sender() == m_forgotPasswordApi
        ? static_cast<BaseAPI *>(m_forgotPasswordApi)
        : m_loginApi;
    QString name = api->errorName();
    QString message = api->errorMessage();
    if (api->statusCode() == -2)
        name = QStringLiteral("Network error");
    if (api->isNetworkError()) {
        name = QStringLiteral("Network problem");
        message = tr("Network error");
    }
    qInfo().noquote() << "onLoginError: " + name + " " + message;
    showFieldError(message,
                   name.contains(QLatin1String("password"), Qt::CaseInsensitive) ? m_password
                                                                                 : m_email);
    setLoginButtonEnabled(true);
}

void LoginForm::onRefused()
{
    QString message = m_loginApi->errorMessage();
    if (message.isEmpty())
        message = tr("Incorrect email or password.");
    qInfo().noquote() << "onLoginError: refused (401) " + message;
    showFieldError(message, m_password);
    setLoginButtonEnabled(true);
}

void LoginForm::setLoginButtonEnabled(bool enabled)
{
    m_loginButton->setEnabled(enabled);
    if (enabled)
        m_loginButton->stopSpinner();
}

void LoginForm::resetToLogin()
{
    m_password->show();
    m_loginButton->setText(tr("Login"));
    clearPopoverError();
    setLoginButtonEnabled(true);
}

void LoginForm::saveLastEmail()
{
    // The address that names the user's settings group and cache: the one
    // the service knows the user by, lower-cased.
    QString email = Globals::instance().options()->currentUser().email();
    if (email.isEmpty())
        email = simplifiedEmail();
    // Written by the settings' thread: signing in does not wait for the disk.
    SettingsWriter::shared().setValue(kLastEmailKey, User::normalizedEmail(email));
}

void LoginForm::onSignupLabelClicked()
{
    openInDesktop(QUrl(Service::webBaseUrl() + QStringLiteral("/signup")));
}
