// The program's entry steps, shared by main() and the window tests.
#pragma once

// Creates the main window and the auto-detection dialog into MainForm and
// AutoDetectForm; the value dialog comes into ModifyValueForm when first
// wanted (modify_value_form).
void create_windows();

// Deletes the three windows (and with the main window its sub-windows).
void destroy_windows();

// The whole run after the application object exists: windows, message loop,
// errors shown. Returns the program's exit code.
int run_program();
