#include "ui/score_card_form.h"

#include "ui/keyboard.h"
#include "ui/narrow_combo_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace caliora::ui {

namespace {

// Results can be selected and copied, from the mouse or the keyboard, as on every card.
void make_selectable(QLabel *label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
}

QString criterion_text(const cards::Input &input, const cards::CriterionInput &criterion)
{
    const double points = criterion.points;
    QString number = QString::number(points, 'g', 4);
    return u"%1 (%2%3)"_s.arg(input.label, points > 0 ? u"+"_s : QString(), number);
}

} // namespace

ScoreCardForm::ScoreCardForm(const cards::Card &card, QFrame *frame, QVBoxLayout *layout)
    : QObject(frame)
    , m_card(card)
{
    frame->setToolTip(u"<p>%1</p><p>%2</p>"_s.arg(card.source.toHtmlEscaped(), card.caveat.toHtmlEscaped()));
    frame->setAccessibleDescription(card.source + u' ' + card.caveat);

    auto *form = new QFormLayout;
    layout->addLayout(form);
    m_fields.reserve(card.inputs.size());
    for (const cards::Input &input : card.inputs)
        add_row(input, frame, form);

    auto *buttons = new QHBoxLayout;
    m_calculate = new QPushButton(u"Calculate"_s, frame);
    m_calculate->setObjectName(card.key + u"_calculate"_s);
    m_copy = new QPushButton(u"Copy"_s, frame);
    m_copy->setObjectName(card.key + u"_copy"_s);
    m_copy->setAccessibleName(u"Copy the result of %1"_s.arg(card.title));
    m_add_to_note = new QPushButton(u"Add to note"_s, frame);
    m_add_to_note->setObjectName(card.key + u"_add_to_note"_s);
    m_add_to_note->setAccessibleName(u"Add the result of %1 to a new note"_s.arg(card.title));
    buttons->addWidget(m_calculate);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_add_to_note);
    layout->addLayout(buttons);

    m_value = new QLabel(u"-"_s, frame);
    m_value->setObjectName(card.key + u"_value"_s);
    m_value->setStyleSheet(u"font-weight: bold; color: white;"_s);
    m_value->setWordWrap(true);
    make_selectable(m_value);
    layout->addWidget(m_value);

    m_interpretation = new QLabel(frame);
    m_interpretation->setObjectName(card.key + u"_interpretation"_s);
    // Focusable while empty too (it is hidden then), so it is named for what it will hold.
    m_interpretation->setAccessibleName(u"Interpretation of %1"_s.arg(card.title));
    m_interpretation->setWordWrap(true);
    make_selectable(m_interpretation);
    layout->addWidget(m_interpretation);

    m_working = new QLabel(frame);
    m_working->setObjectName(card.key + u"_working"_s);
    m_working->setAccessibleName(u"Working of %1"_s.arg(card.title));
    m_working->setWordWrap(true);
    make_selectable(m_working);
    layout->addWidget(m_working);

    clear_result();

    connect(m_calculate, &QPushButton::clicked, this, &ScoreCardForm::calculate);
    connect(m_copy, &QPushButton::clicked, this, &ScoreCardForm::copy_result);
    connect(m_add_to_note, &QPushButton::clicked, this, &ScoreCardForm::add_to_note);
    // Return in any input of the card calculates, as on every other card.
    press_on_return(frame, m_calculate);
}

void ScoreCardForm::add_row(const cards::Input &input, QFrame *frame, QFormLayout *form)
{
    Field field;
    field.input = &input;
    const QString name = m_card.key + u'_' + input.key;
    // The label is made first so that it comes before its field among the card's
    // children, as assistive technology reads them.
    QLabel *label = nullptr;
    if (!std::holds_alternative<cards::CriterionInput>(input.kind))
        label = new QLabel(input.label + u':', frame);

    QWidget *shown = nullptr;
    if (const auto *number = std::get_if<cards::NumberInput>(&input.kind)) {
        field.text = new QLineEdit(frame);
        field.text->setObjectName(name);
        auto *row = new QHBoxLayout;
        row->addWidget(field.text, 1);
        if (number->units.size() > 1) {
            // A label of its own names the unit drop-down; it takes no room.
            auto *unit_label = new QLabel(input.label + u" unit"_s, frame);
            unit_label->hide();
            // Asks for no more than the style sheet's minimum width gives it, so that a
            // card at its narrowest never squeezes it below what it asked for.
            field.units = new NarrowComboBox(4, frame);
            field.units->setObjectName(name + u"_unit"_s);
            for (const cards::Unit &unit : number->units)
                field.units->addItem(unit.label);
            unit_label->setBuddy(field.units);
            row->addWidget(field.units);
        } else if (!number->units.front().label.isEmpty()) {
            row->addWidget(new QLabel(number->units.front().label, frame));
        }
        form->addRow(label, row);
        shown = field.text;
    } else if (const auto *choice = std::get_if<cards::ChoiceInput>(&input.kind)) {
        // Options can be whole sentences: the closed box asks for no more than the style
        // sheet's minimum width (a card at its narrowest would squeeze a box that asked for
        // more), its list still opens as wide as the longest option, and the chosen one
        // shows in full as a tooltip.
        field.choice = new NarrowComboBox(5, frame);
        field.choice->setObjectName(name);
        for (const cards::ChoiceOption &option : choice->options)
            field.choice->addItem(option.label);
        field.choice->setPlaceholderText(u"Select..."_s);
        connect(field.choice, &QComboBox::currentTextChanged, field.choice, &QComboBox::setToolTip);
        field.choice->setCurrentIndex(choice->initial);
        form->addRow(label, field.choice);
        shown = field.choice;
    } else if (const auto *criterion = std::get_if<cards::CriterionInput>(&input.kind)) {
        field.check = new QCheckBox(criterion_text(input, *criterion), frame);
        field.check->setObjectName(name);
        form->addRow(field.check);
        shown = field.check;
    } else if (const auto *date = std::get_if<cards::DateInput>(&input.kind)) {
        field.text = new QLineEdit(frame);
        field.text->setObjectName(name);
        field.text->setPlaceholderText(u"YYYY-MM-DD"_s);
        if (date->today_by_default)
            field.text->setText(QDate::currentDate().toString(Qt::ISODate));
        form->addRow(label, field.text);
        shown = field.text;
    }
    if (label)
        label->setBuddy(shown);
    if (!input.hint.isEmpty()) {
        auto *hint = new QLabel(input.hint, frame);
        hint->setWordWrap(true);
        form->addRow(QString(), hint);
    }

    // A result stays only as long as the inputs it came from.
    if (field.text)
        connect(field.text, &QLineEdit::textEdited, this, &ScoreCardForm::clear_result);
    if (field.units) {
        connect(field.units, &QComboBox::currentIndexChanged, this, [this, index = m_fields.size()] {
            show_placeholder(m_fields[index]);
            clear_result();
        });
    }
    if (field.choice)
        connect(field.choice, &QComboBox::currentIndexChanged, this, &ScoreCardForm::clear_result);
    if (field.check)
        connect(field.check, &QCheckBox::toggled, this, &ScoreCardForm::clear_result);
    m_fields.push_back(field);
    show_placeholder(m_fields.back());
}

// A number field shows the plausible range of its chosen unit while empty.
void ScoreCardForm::show_placeholder(Field &field) const
{
    const auto *number = std::get_if<cards::NumberInput>(&field.input->kind);
    if (!number)
        return;
    const int unit = field.units ? field.units->currentIndex() : 0;
    QString text = cards::range_text(number->units.at(std::size_t(unit)));
    if (number->optional)
        text += u" (optional)"_s;
    field.text->setPlaceholderText(text);
}

cards::Entries ScoreCardForm::entries() const
{
    cards::Entries entries;
    for (const Field &field : m_fields) {
        cards::Entry entry;
        if (field.text)
            entry.text = field.text->text();
        if (field.units)
            entry.unit = field.units->currentIndex();
        if (field.choice)
            entry.choice = field.choice->currentIndex();
        if (field.check)
            entry.choice = field.check->isChecked() ? 1 : 0;
        entries[field.input->key] = entry;
    }
    return entries;
}

void ScoreCardForm::calculate()
{
    const cards::Entries now = entries();
    const auto result = cards::evaluate(m_card, now);
    clear_result();
    if (!result.ok()) {
        m_value->setText(result.error());
        return;
    }
    m_shown = Shown{now, *result, QDateTime::currentDateTime()};
    m_value->setText(result->value);
    m_interpretation->setText(result->interpretation);
    m_interpretation->setVisible(!result->interpretation.isEmpty());
    m_working->setText(result->working.join(u'\n'));
    m_working->setVisible(!result->working.isEmpty());
    m_copy->setEnabled(true);
    m_add_to_note->setEnabled(true);
    emit calculated();
}

void ScoreCardForm::clear_result()
{
    m_shown.reset();
    m_value->setText(u"-"_s);
    m_interpretation->clear();
    m_interpretation->hide();
    m_working->clear();
    m_working->hide();
    m_copy->setEnabled(false);
    m_add_to_note->setEnabled(false);
}

QString ScoreCardForm::record() const
{
    if (!m_shown)
        return {};
    return cards::record_text(m_card, m_shown->entries, m_shown->outcome, m_shown->when);
}

void ScoreCardForm::copy_result()
{
    if (m_shown)
        QApplication::clipboard()->setText(record());
}

void ScoreCardForm::add_to_note()
{
    if (!m_shown)
        return;
    emit note_requested(u"%1 %2"_s.arg(m_card.title, m_shown->when.toString(u"yyyy-MM-dd HH:mm"_s)),
                        record());
}

} // namespace caliora::ui
