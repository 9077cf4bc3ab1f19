#pragma once

// The printed form of one note, the same on paper and in a PDF: the title as a heading, a
// line saying when the note was last updated (or that it is not saved), then the content.
// Every text goes in as plain text, never read as markup: a note may hold '<' or '&'.

#include "utils/date_time.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;
class QTextDocument;

namespace caliora::ui {

struct PrintedNote
{
    QString title;
    QString date_line;
    QString content;
};

// Whether the note put out is as stored.
enum class NoteState { NotSaved, Saved, ChangedSinceSaved };

// "Updated YYYY-MM-DD HH:MM" of a saved note's stored UTC time, as the notes list shows it.
// Text that is not stored says so, with the time of printing on this computer's clock:
// "Not saved — printed ..." for a new note, "Updated ..., changes not saved — printed ..."
// for a saved note edited in the form. A note saved without a time stamp (by another tool)
// gives only the time of printing.
QString note_date_line(NoteState state, const std::optional<UtcDateTime> &updated, const QDateTime &printed_at);

std::unique_ptr<QTextDocument> note_document(const PrintedNote &note);

// The document as a PDF, A4, written to `device` in one piece once it is complete: the PDF
// writer does not report failed writes, a single write of its bytes does. Returns the
// device's error text, or nothing on success.
std::optional<QString> write_note_pdf(QIODevice &device, const PrintedNote &note);

} // namespace caliora::ui
