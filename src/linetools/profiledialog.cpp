/*
 * Runs one profile operation at a time on a lent line and shows its rows. The static entry points
 * ask for a file first, then lend the line and run a modal dialog. That dialog either saves the
 * device, reading everything and then writing the file, or loads a parsed profile and compares the
 * device with it. Each operation sets m_onFinished before starting the exchange, and the
 * exchange's finished signal calls it. That call fills the table and goes through end(), which
 * re-enables the controls and leaves the working state, letting a close that was asked for
 * meanwhile take effect. Ticking identity or address runs the comparison again.
 */
#include "profiledialog.h"

#include "exchangeview.h"
#include "filefolder.h"
#include "formscale.h"
#include "linelender.h"
#include "linetooltexts.h"
#include "profilestorage.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Columns in the order of the headers given to addTable; a save hides kProfile and kState.
enum Column { kSetting, kProfile, kDevice, kState };

constexpr QSize kDesignSize(600, 560);

// The operator's name of a setting of the profile file.
QString settingTitle(const QString &key)
{
    // Settings with a fixed title; a key found neither here nor as a parameter is shown as the key
    // itself.
    const QHash<QString, QString> plain = {
        {QStringLiteral("identity.serial"), LineToolTexts::scanSerial()},
        {QStringLiteral("identity.year"), LineToolTexts::scanYear()},
        {QStringLiteral("address"), ProfileDialog::tr("Сетевой адрес")},
        {QStringLiteral("brightness"), ProfileDialog::tr("Яркость")},
        // The parameters page's names: its "max" field is the first setpoint, "min" the second.
        {QStringLiteral("setpoint1"), ProfileDialog::tr("Уставка max, %")},
        {QStringLiteral("setpoint2"), ProfileDialog::tr("Уставка min, %")},
        {QStringLiteral("info"), ProfileDialog::tr("Информация")},
        {QStringLiteral("speeds.interface1"), ProfileDialog::tr("Скорость интерфейса 1")},
        {QStringLiteral("speeds.interface2"), ProfileDialog::tr("Скорость интерфейса 2")},
    };
    const QHash<QString, QString> fields = {
        {QStringLiteral("scale"), ProfileDialog::tr("шкала")},
        {QStringLiteral("unit"), ProfileDialog::tr("единица измерения")},
        {QStringLiteral("point"), ProfileDialog::tr("десятичная точка")},
    };
    // A key such as "parameters.3.unit" becomes "Параметр 3: единица измерения", and an unknown
    // field as in "parameters.3.foo" keeps "foo". Only one digit matches, so "parameters.12.unit"
    // falls through to the plain lookup and is shown unchanged.
    static const QRegularExpression parameter(QStringLiteral("^parameters\\.(\\d)\\.(\\w+)$"));
    if (const auto match = parameter.match(key); match.hasMatch())
        return ProfileDialog::tr("Параметр %1: %2")
            .arg(match.captured(1), fields.value(match.captured(2), match.captured(2)));
    return plain.value(key, key);
}

QString stateText(const ProfileRow &row)
{
    switch (row.state) {
    case RowState::Equal:
        return LineToolTexts::stateEqual();
    case RowState::Differs:
        return LineToolTexts::stateDiffers();
    case RowState::Refused:
        return LineToolTexts::stateRefused().arg(row.refusal);
    case RowState::Written:
        return LineToolTexts::stateWritten();
    case RowState::Unreadable:
        return LineToolTexts::stateUnreadable();
    case RowState::Unconfirmed:
        return LineToolTexts::stateUnconfirmed();
    case RowState::NotWritten:
        // NotWritten, and any state not listed above, falls back to the row's own text.
        break;
    }
    return row.stateText();
}

QCheckBox *checkBox(const QString &text, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

ProfileDialog::ProfileDialog(LineSession &session, QWidget *parent)
    : LineWorkDialog(parent)
    , m_exchange(session)
    , m_table(
          addTable("ProfileTable", {LineToolTexts::profileSetting(), LineToolTexts::profileValue(),
                                    LineToolTexts::deviceValue(), LineToolTexts::profileState()}))
    , m_state(new QLabel(this))
    , m_identity(checkBox(LineToolTexts::profileWithIdentity(), "IdentityBox", this))
    , m_address(checkBox(LineToolTexts::profileWithAddress(), "AddressBox", this))
    , m_write(addButton(LineToolTexts::profileWrite(), "WriteButton"))
{
    // The rows are only a report, so none can be selected.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // The values share what the names and results leave: an information text may be long.
    QHeaderView *header = m_table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kProfile, QHeaderView::Stretch);
    header->setSectionResizeMode(kDevice, QHeaderView::Stretch);
    m_table->setTextElideMode(Qt::ElideRight);
    m_state->setObjectName(QStringLiteral("ProfileState"));
    m_state->setWordWrap(true);
    QPushButton *close = addButton(LineToolTexts::close(), "CloseButton");

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_write);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_identity);
    layout->addWidget(m_address);
    layout->addWidget(m_table);
    layout->addWidget(m_state);
    layout->addLayout(buttons);
    FormScale::resizeWithinScreen(*this, kDesignSize);

    // The connection calls whatever m_onFinished holds when the exchange finishes, so one
    // connection serves save, compare and write.
    connect(&m_exchange, &ProfileExchange::finished, this, [this] { m_onFinished(); });
    // A tick changes what wanted() returns, so the comparison is run again.
    connect(m_identity, &QCheckBox::toggled, this, &ProfileDialog::compare);
    connect(m_address, &QCheckBox::toggled, this, &ProfileDialog::compare);
    connect(m_write, &QPushButton::clicked, this, &ProfileDialog::write);
    // Close goes through reject and so through done(), which waits for any work under way.
    connect(close, &QPushButton::clicked, this, &ProfileDialog::reject);
}

void ProfileDialog::saveDevice(LineLender &lender, QWidget *parent)
{
    const QString file = FileFolder::remember(QFileDialog::getSaveFileName(
        parent, LineToolTexts::saveProfile(), FileFolder::start(), LineToolTexts::profileFilter()));
    // An empty name ends the errand before the line is lent.
    if (file.isEmpty())
        return;
    // The dialog lives only inside the lend callback, and exec blocks until it closes, so the
    // session is used only while the line is lent.
    lender.lend([&](LineSession &session) {
        ProfileDialog dialog(session, parent);
        // save starts reading before exec, so the read runs while the modal dialog is shown.
        dialog.save(file);
        dialog.exec();
    });
}

void ProfileDialog::loadIntoDevice(LineLender &lender, QWidget *parent)
{
    const QString name = FileFolder::remember(QFileDialog::getOpenFileName(
        parent, LineToolTexts::loadProfile(), FileFolder::start(), LineToolTexts::profileFilter()));
    if (name.isEmpty())
        return;
    // Nothing goes to the device before the whole profile is known to be sound.
    const ProfileParse parse = readProfileFile(name);
    // A profile that fails to parse shows its error on the status line, and the line is never
    // lent.
    if (!parse.profile) {
        lender.status().ShowError(parse.error);
        return;
    }
    lender.lend([&](LineSession &session) {
        ProfileDialog dialog(session, parent);
        dialog.load(*parse.profile);
        dialog.exec();
    });
}

void ProfileDialog::save(const QString &file)
{
    setWindowTitle(LineToolTexts::saveProfile());
    m_identity->hide();
    m_address->hide();
    m_write->hide();
    // A save has no profile to compare with, so only the setting and device columns stay visible.
    m_table->hideColumn(kProfile);
    m_table->hideColumn(kState);
    // file is captured by value for endSave, which runs when the read finishes.
    m_onFinished = [this, file] { endSave(file); };
    begin(LineToolTexts::profileReading());
    m_exchange.readAll();
}

void ProfileDialog::load(const DeviceProfile &profile)
{
    setWindowTitle(LineToolTexts::loadProfile());
    m_profile = profile;
    // A box can be changed only when the profile carries that setting.
    m_identity->setEnabled(profile.hasIdentity());
    m_address->setEnabled(profile.address.has_value());
    // Loading starts with a comparison only; writing waits for the operator.
    compare();
}

DeviceProfile ProfileDialog::wanted() const
{
    // Worked out again on each compare and write, so it follows the boxes as they stand at that
    // moment.
    return scoped(m_profile, {m_identity->isChecked(), m_address->isChecked()});
}

void ProfileDialog::compare()
{
    m_onFinished = [this] { endCompareOrWrite(false); };
    begin(LineToolTexts::profileReading());
    m_exchange.compare(wanted());
}

void ProfileDialog::write()
{
    m_onFinished = [this] { endCompareOrWrite(true); };
    begin(LineToolTexts::profileWriting());
    m_exchange.write(wanted());
}

void ProfileDialog::begin(const QString &state)
{
    // Every control that could start another operation is disabled before the exchange runs, and
    // setWorking(true) makes a close wait for it.
    m_identity->setEnabled(false);
    m_address->setEnabled(false);
    m_write->setEnabled(false);
    m_state->setText(state);
    setWorking(true);
}

void ProfileDialog::end(const QString &state)
{
    m_identity->setEnabled(m_profile.hasIdentity());
    m_address->setEnabled(m_profile.address.has_value());
    // Write is offered only once the device has answered; a save hides the button anyway.
    m_write->setEnabled(m_exchange.answered());
    m_state->setText(state);
    // setWorking(false) may close the dialog at once if a close was asked for while working, so
    // the state text and controls are set before it.
    setWorking(false);
    emit operationFinished();
}

void ProfileDialog::endSave(const QString &file)
{
    DeviceProfile device = m_exchange.device();
    // The device is passed as both sides only to get rows to show; the state cells stay blank and
    // the profile column is hidden.
    showRows(compareProfiles(device, device), false);
    // The file says what it lacks, as the refusals below do.
    device.unread = m_exchange.unread();
    // A device that never answered gets no file written, and the exchange's error is shown
    // instead.
    if (!m_exchange.answered()) {
        end(m_exchange.error());
        return;
    }
    if (const auto error = writeProfileFile(file, device)) {
        end(*error);
        return;
    }
    QStringList state = {LineToolTexts::profileSaved().arg(file)};
    const Refusals &refusals = m_exchange.refusals();
    // Each refused setting is added under the saved note with its title, so key "brightness" shows
    // as its title followed by the refusal text.
    for (auto it = refusals.begin(); it != refusals.end(); ++it)
        state << settingTitle(it.key()) + QStringLiteral(": ") + it.value();
    end(state.join(u'\n'));
}

void ProfileDialog::endCompareOrWrite(bool written)
{
    const QList<ProfileRow> rows = m_exchange.rows();
    // Rows are shown before the answered check, so the table holds whatever was read even when the
    // exchange failed.
    showRows(rows, true);
    if (!m_exchange.answered()) {
        end(m_exchange.error());
        return;
    }
    // For example, 3 differing rows give profileDiffers with 3; with none, a write reports
    // profileVerified and a compare reports profileEqual.
    const auto differing = std::count_if(rows.begin(), rows.end(),
                                         [](const ProfileRow &row) { return row.differs(); });
    if (differing > 0)
        end(LineToolTexts::profileDiffers().arg(differing));
    else
        end(written ? LineToolTexts::profileVerified() : LineToolTexts::profileEqual());
}

void ProfileDialog::showRows(const QList<ProfileRow> &rows, bool againstProfile)
{
    // Every cell gets a new item on each call, so nothing from an earlier result is left in the
    // table.
    m_table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const ProfileRow &line = rows[row];
        const QStringList cells = {settingTitle(line.key), line.profileValue, line.deviceValue,
                                   againstProfile ? stateText(line) : QString()};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // The tooltip repeats the cell, because long values are elided on the right.
            item->setToolTip(cells[column]);
            // Only a comparison colours rows, and only the differing ones.
            if (againstProfile && line.differs())
                item->setForeground(Qt::darkRed);
            m_table->setItem(row, column, item);
        }
    }
}
