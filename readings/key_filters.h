// The free numeric key filters and Enter check that the pages attach to plain
// edits and to the in-place editors of string grids (rules in entry_rules.h).
#pragma once

#include <QObject>

#include <string>

class QLineEdit;
class QWidget;

// Applies the key rule to `control`'s text and selection and may replace
// `key` (0 swallows it). A control that is not an edit (or none, such as a
// grid that never opened its editor) counts as an empty one.
void key_filter(QObject* control, char16_t& key, bool allow_sign, bool allow_decimal);
void key_filter_uint(QObject* control, char16_t& key);     // no sign, no decimals
void key_filter_int(QObject* control, char16_t& key);      // sign, no decimals
void key_filter_udouble(QObject* control, char16_t& key);  // decimals, no sign
void key_filter_double(QObject* control, char16_t& key);   // sign and decimals

// On Enter (13): reads the control's text, clamps it to [min, max] and writes
// it back in `format`. Any other key does nothing; the key is never changed.
// False when the text is no number (letters, a second separator): the text
// is left alone for the caller to put back the value it showed, and nothing
// may be taken from it.
bool enter_check(QObject* control, char16_t key, const std::string& format, double min, double max);

// Shaped as a notify event, for an edit's onExit: hands the edit an Enter as
// if typed (its onKeyPress runs the filter and enter_check and commits);
// nothing reaches the window around the edit.
void send_enter_key(QObject* sender);

// On an edit: digits only while on. On any other control the flag is kept as
// the widget property "multiLine" (a button may wrap its caption). Returns on.
bool set_es_number_style(QWidget* control, bool on);

// The string grid's in-place editor, or null while it never opened one.
QLineEdit* grid_inplace_editor(QObject* grid);
