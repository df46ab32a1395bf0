#pragma once

#include <QJsonObject>
#include <QWidget>

class ButtonLabel;
class LineEditNote;
class LinkLabel;
class ForgotPasswordAPI;
class LoginAPI;
class QLabel;
class QFrame;

// The sign-in page: e-mail address and password, checked here before the
// sign-in call; a failure is shown as a note on the field it concerns. The
// main window keeps one for its whole life.
class LoginForm : public QWidget
{
    Q_OBJECT

public:
    explicit LoginForm(QWidget *parent = nullptr);
    ~LoginForm() override;

    // "Authentication"/"last_email": the address of the last sign-in.
    static QString lastEmail();

    LineEditNote *emailField() const { return m_email; }
    LineEditNote *passwordField() const { return m_password; }
    ButtonLabel *loginButton() const { return m_loginButton; }

public slots:
    void onLoginButtonClicked();
    void onLoginSuccess();
    void onLoginError();
    void clearPopoverError();
    static void onSignupLabelClicked();

signals:
    // One successful sign-in; appInitObj is the reply's start-up data.
    void authorized(const QJsonObject &appInitObj);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    bool validateEmail();
    bool validatePassword();
    void showFieldError(const QString &text, LineEditNote *field);
    void setLoginButtonEnabled(bool enabled);
    void resetToLogin();
    void login();
    void saveLastEmail();
    void onRefused();
    void onPasswordResetSent();
    QString simplifiedEmail() const;

    LoginAPI *m_loginApi;
    ForgotPasswordAPI *m_forgotPasswordApi;
    QFrame *m_formFrame = nullptr;
    QLabel *m_logoLabel = nullptr;
    QLabel *m_tavoLabel = nullptr;
    LineEditNote *m_email = nullptr;
    LineEditNote *m_password = nullptr;
    ButtonLabel *m_loginButton = nullptr;
    LinkLabel *m_signupLabel = nullptr;
};
