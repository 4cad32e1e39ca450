// The language of the toolkit's own dialogs. The program speaks Spanish
// whatever the user's locale, and GTK's file and folder choosers take their
// words ("Cancelar", "Abrir", "Carpeta personal") from GTK's message
// catalogue, which follows LC_MESSAGES and LANGUAGE; wx leaves the process
// in the C locale, where no catalogue is read at all.
#pragma once

namespace orvane::gui {

// Makes GTK's catalogue Spanish for this process: LC_MESSAGES becomes a
// Spanish locale where the system has one, else a UTF-8 locale that exists
// (C.UTF-8), and LANGUAGE names Spanish, which gettext heeds under any
// locale but plain C. Numbers, dates and the C library's formatting keep
// the C rules (only LC_MESSAGES changes). Called before the toolkit starts;
// does nothing on systems without GTK.
void use_spanish_toolkit_messages();

}  // namespace orvane::gui
