/*
 * Drives the settings dialogs and the font-description conversions through their real widgets
 * under Qt Test. Each test builds a dialog, finds its widgets by object name, works them with
 * simulated clicks and key presses, then checks both the widget state and the values and signals
 * the dialog exposes. The message responder installed in init records every message box as text
 * prefixed with its kind, so tests can compare the exact warnings shown; cleanup removes it again.
 * Screenshots go to a temporary directory, or to the directory named by HOLDFOLIO_GRAB_DIR when
 * that is set.
 */
#include "app/settings/Settings.h"
#include "app/ui/FontDescriptionQt.h"
#include "app/ui/MessageBox.h"
#include "app/ui/OptionsDialog.h"
#include "app/ui/ServiceLoginDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace holdfolio;

namespace {

// Searches every QLabel below w at any depth for an exact text match; a widget with no labels
// gives false.
bool hasLabel(const QWidget& w, const QString& text) {
    for (const QLabel* l : w.findChildren<QLabel*>()) {
        if (l->text() == text) {
            return true;
        }
    }
    return false;
}

// Finds a descendant by object name and type and aborts the whole run with qFatal when none
// matches, so callers can use the pointer without a null check. A child with the right name but
// another type counts as missing.
template <typename T> T* child(const QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1StringView(name));
    if (c == nullptr) {
        qFatal("no child %s", name);
    }
    return c;
}

} // namespace

class TestSettingsUi : public QObject {
    Q_OBJECT

    QStringList messages_;
    // Holds the grabbed screenshots; the directory is removed when the test object is destroyed.
    QTemporaryDir pictures_;

private slots:
    void init() {
        messages_.clear();
        // Answers every request with Ok so no message box blocks the test; anything that is not a
        // Warning is recorded with the "other: " prefix.
        setMessageResponder([this](const MessageRequest& request) {
            messages_ << (request.kind == MessageKind::Warning ? QStringLiteral("warning: ")
                                                               : QStringLiteral("other: ")) +
                             request.text;
            return MessageResult::Ok;
        });
    }
    // Empties the responder so the recording lambda, which captures this, answers no messages
    // between test functions.
    void cleanup() { setMessageResponder({}); }

    void optionsDialog() {
        OptionsDialog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Options"));
        auto* spin = child<QSpinBox>(dlg, "spinGridLines");
        auto* proxy = child<QLineEdit>(dlg, "txtProxy");
        auto* port = child<QLineEdit>(dlg, "txtPort");
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 5);
        QCOMPARE(spin->singleStep(), 1);
        // Before any read the dialog shows a grid line width of 1 and keeps 10 automatic backups.
        QCOMPARE(spin->value(), 1);
        QCOMPARE(port->toolTip(), QStringLiteral("Default Port Settings"));
        QVERIFY(hasLabel(dlg, QStringLiteral("Grid Line Width")));
        QVERIFY(hasLabel(dlg, QStringLiteral("Proxy:")));
        QVERIFY(hasLabel(dlg, QStringLiteral("Port:")));
        auto* backups = child<QSpinBox>(dlg, "spinAutoBackups");
        QVERIFY(hasLabel(dlg, QStringLiteral("Automatic Backups Kept")));
        QCOMPARE(backups->minimum(), 0);
        QCOMPARE(backups->value(), 10);

        // A read fills the proxy fields; the line width only when one is stored.
        SettingsRead read;
        read.proxy.optionsProxy = QStringLiteral("proxyhost");
        read.proxy.optionsPort = QStringLiteral("8080");
        read.gridLineWidth = 4;
        read.gridLinesStored = false;
        read.automaticBackups = 3;
        dlg.applyRead(read);
        // Fields are grid width, proxy, port, backups: the width stays 1 because gridLinesStored
        // is false, while the proxy, the port and the backup count of 3 are taken from the read.
        QCOMPARE(dlg.values(),
                 (OptionsValues{1, QStringLiteral("proxyhost"), QStringLiteral("8080"), 3}));
        read.gridLinesStored = true;
        dlg.applyRead(read);
        QCOMPARE(spin->value(), 4);

        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // The environment variable, when set, replaces the temporary directory as the screenshot
        // target.
        const QString pictures = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR", pictures_.path());
        QVERIFY(dlg.grab().save(pictures + QStringLiteral("/options.png")));

        // Leaving a port field that holds no port warns and puts the focus back.
        port->setFocus();
        port->setText(QStringLiteral("80a"));
        // Leaving "80a" gives the range warning and sends the focus back to the port field, so the
        // field can be cleared and left again, which gives the empty-field warning.
        proxy->setFocus();
        port->clear();
        proxy->setFocus();
        QCOMPARE(messages_,
                 (QStringList{QStringLiteral("warning: The port must be a number from 1 to 65535"),
                              QStringLiteral("warning: Please enter a value")}));
        QCOMPARE(QApplication::focusWidget(), port);

        // Save refuses an empty port too, and saves nothing.
        int saves = 0;
        OptionsValues saved;
        // Using dlg as context ties the connection to the dialog's lifetime, and the lambda writes
        // to the locals by reference.
        connect(&dlg, &OptionsDialog::saveRequested, &dlg, [&](const OptionsValues& v) {
            ++saves;
            saved = v;
        });
        messages_.clear();
        QTest::mouseClick(child<QPushButton>(dlg, "butSave"), Qt::LeftButton);
        QCOMPARE(messages_, QStringList{QStringLiteral("warning: Please enter a value")});
        QCOMPARE(saves, 0);
        QVERIFY(dlg.isVisible());

        // Restore Defaults fills the fields only; Cancel drops every edit.
        QTest::mouseClick(child<QPushButton>(dlg, "butRestore"), Qt::LeftButton);
        // Restore Defaults changes only the widgets; values() still holds the last read, with
        // width 4 from the second applyRead.
        QCOMPARE(dlg.fieldValues(), OptionsValues::defaults());
        const OptionsValues held{4, QStringLiteral("proxyhost"), QStringLiteral("8080"), 3};
        QCOMPARE(dlg.values(), held);
        QTest::mouseClick(child<QPushButton>(dlg, "butCancel"), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        // Cancel puts the held values back into the widgets as well as hiding the dialog.
        QCOMPARE(dlg.fieldValues(), held);
        QCOMPARE(saves, 0);

        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));

        spin->setValue(2);
        proxy->setText(QStringLiteral("corp"));
        // 0 turns automatic backups off, and says so.
        backups->setValue(0);
        // At its minimum of 0 the backup spin box shows "Off" in place of the number.
        QCOMPARE(backups->text(), QStringLiteral("Off"));
        messages_.clear();
        QTest::mouseClick(child<QPushButton>(dlg, "butSave"), Qt::LeftButton);
        QVERIFY(messages_.isEmpty());
        QCOMPARE(saves, 1);
        // The port is still 8080 because Cancel restored it after Restore Defaults.
        QCOMPARE(saved, (OptionsValues{2, QStringLiteral("corp"), QStringLiteral("8080"), 0}));
        QCOMPARE(dlg.values(), saved);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
    }

    void serviceLoginDialog() {
        ServiceLoginDialog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Service Login"));
        QVERIFY(hasLabel(dlg, QStringLiteral("User Name:")));
        QVERIFY(hasLabel(dlg, QStringLiteral("Password:")));
        auto* user = child<QLineEdit>(dlg, "txtUserID");
        auto* password = child<QLineEdit>(dlg, "txtPassword");
        auto* notice = child<QLabel>(dlg, "lblNotice");
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        SettingsRead read;
        read.userId = QStringLiteral("investor");
        read.password = QStringLiteral("stored");
        // A non-empty notice makes the dialog show lblNotice, checked once it is on screen.
        read.passwordNotice = QLatin1StringView(kMsgPasswordNotRemembered);
        dlg.applyRead(read);
        QCOMPARE(dlg.requestCredentials(),
                 (ServiceCredentials{QStringLiteral("investor"), QStringLiteral("stored")}));

        int saves = 0;
        connect(&dlg, &ServiceLoginDialog::saveRequested, &dlg, [&] { ++saves; });

        // Cancel puts back what the dialog opened with.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(notice->isVisible());
        QVERIFY(dlg.grab().save(pictures_.filePath(QStringLiteral("service-login.png"))));
        user->clear();
        QTest::keyClicks(user, QStringLiteral("someone-with-a-very-long-user-name"));
        // The user field keeps only 25 of the typed characters.
        QCOMPARE(user->text().size(), 25);
        QTest::mouseClick(child<QPushButton>(dlg, "butCancel"), Qt::LeftButton);
        // After Cancel the fields hold the credentials from applyRead again, not the typed name.
        QCOMPARE(dlg.fields(),
                 (ServiceCredentials{QStringLiteral("investor"), QStringLiteral("stored")}));
        QCOMPARE(saves, 0);

        // Ok with a field empty: warned, nothing saved, yet the request takes the fields.
        dlg.show();
        // An empty password on Ok warns and still closes the dialog, and requestCredentials reads
        // the fields as they stand, so the password comes back empty.
        password->clear();
        QTest::mouseClick(child<QPushButton>(dlg, "butOk"), Qt::LeftButton);
        QCOMPARE(messages_, QStringList{QStringLiteral("warning: Incomplete Information!")});
        QCOMPARE(saves, 0);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.requestCredentials(),
                 (ServiceCredentials{QStringLiteral("investor"), QString()}));

        dlg.show();
        QTest::keyClicks(password, QStringLiteral("new-pass"));
        messages_.clear();
        QTest::mouseClick(child<QPushButton>(dlg, "butOk"), Qt::LeftButton);
        QVERIFY(messages_.isEmpty());
        QCOMPARE(saves, 1);
        // This time Ok emits saveRequested once and shows no message.
        QCOMPARE(dlg.requestCredentials(),
                 (ServiceCredentials{QStringLiteral("investor"), QStringLiteral("new-pass")}));

        // An empty notice hides lblNotice.
        dlg.setPasswordNotice(QString());
        dlg.show();
        QVERIFY(!notice->isVisible());
    }

    void fontDescriptionToQt() {
        const auto parsed =
            parseFontDescription(QStringLiteral("\"Arial\", 10, [Bold|Italic], [clBlack]"));
        QVERIFY(parsed);
        const auto qt = toQtFont(*parsed);
        QVERIFY(qt);
        QCOMPARE(qt->font.family(), QStringLiteral("Arial"));
        QCOMPARE(qt->font.pointSize(), 10);
        QVERIFY(qt->font.bold() && qt->font.italic());
        QVERIFY(!qt->font.underline() && !qt->font.strikeOut());
        QCOMPARE(qt->color, QColor(Qt::black));
        QCOMPARE(formatFontDescription(fromQtFont(qt->font, qt->color)),
                 QStringLiteral("\"Arial\", 10, [Bold|Italic], [clBlack]"));

        QFont picked(QStringLiteral("Courier New"), 12);
        picked.setUnderline(true);
        picked.setStrikeOut(true);
        // RGB FF, 80, 00 is written as $000080FF: a zero byte, then blue 00, green 80 and red FF.
        QCOMPARE(formatFontDescription(fromQtFont(picked, QColor(0xFF, 0x80, 0x00))),
                 QStringLiteral("\"Courier New\", 12, [Underline|Strikeout], [$000080FF]"));

        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::WindowText, QColor(1, 2, 3));
        FontDescription system = *parsed;
        system.color = QStringLiteral("clWindowText");
        // A system colour name is looked up in the given palette's active WindowText, here (1, 2,
        // 3).
        QCOMPARE(toQtFont(system, palette)->color, QColor(1, 2, 3));

        // An unknown colour makes the description unreadable: the grid keeps its font.
        system.color = QStringLiteral("clNoSuchColour");
        // An unknown colour name makes toQtFont return nothing at all, not a font with a fallback
        // colour.
        QVERIFY(!toQtFont(system));
        QLabel grid;
        const QFont before = grid.font();
        // applyFontDescription returns false and leaves the widget's current font as it was.
        QVERIFY(!applyFontDescription(system, grid));
        QCOMPARE(grid.font(), before);
        QVERIFY(applyFontDescription(*parsed, grid));
        QVERIFY(grid.font().bold());
    }
};

// QTEST_MAIN creates the QApplication that the widgets, focus handling and window grabs need.
QTEST_MAIN(TestSettingsUi)
#include "test_settings_ui.moc"
