// The program's entry steps, shared by main() and the window tests.
#pragma once

// Creates the main window, the value dialog and the auto-detection dialog, in
// this order, into MainForm, ModifyValueForm and AutoDetectForm.
void create_windows();

// Deletes the three windows (and with the main window its sub-windows).
void destroy_windows();

// The whole run after the application object exists: windows, message loop,
// errors shown. Returns the program's exit code.
int run_program();
