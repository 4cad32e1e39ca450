// What GTK shows in a window, read from its widgets: every text a user can
// read there (labels, buttons, entries and their hints, column headings,
// tooltips, text views, menus and their submenus, the window's title).
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include <wx/gdicmn.h>

namespace orvane::test {

std::vector<std::string> widget_texts(GtkWidget* root);

// The GTK top-level windows that are on the screen now.
std::vector<GtkWidget*> mapped_toplevels();

// The first widget under `root` (itself included) whose shown text is
// `text`: a label, or a button whose label is; nullptr if none.
GtkWidget* widget_showing(GtkWidget* root, const std::string& text);

// Where `widget` is on the screen.
wxRect gtk_screen_rect(GtkWidget* widget);

}  // namespace orvane::test
