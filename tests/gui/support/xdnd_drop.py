#!/usr/bin/python3
"""Drops data onto a window as a file manager or a browser does, speaking
the X drag-and-drop protocol (XDND 5) itself: enter with the offered
types, a position over the given screen point, the drop, the data handed
over through the XdndSelection when the target asks, and the target's
finish.

    xdnd_drop.py WINDOW X Y TYPE DATA

WINDOW is the target's top-level X window (decimal), X and Y the root
point to drop at, TYPE the one data type offered (text/uri-list,
UTF8_STRING, ...). Prints "accepted" or "refused" after the target's
finish; exits 1 if the target never finishes within 10 s.
"""
import sys
import time

from Xlib import X, display, Xatom
from Xlib.protocol import event

XDND_VERSION = 5


def main():
    target = int(sys.argv[1])
    x, y = int(sys.argv[2]), int(sys.argv[3])
    type_name, data = sys.argv[4], sys.argv[5].encode()

    d = display.Display()
    atom = lambda name: d.intern_atom(name)
    source = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                           X.InputOutput, X.CopyFromParent)
    source.change_property(atom("XdndAware"), Xatom.ATOM, 32, [XDND_VERSION])
    data_type = atom(type_name)
    # What toolkits read of a source besides the enter message.
    source.change_property(atom("XdndTypeList"), Xatom.ATOM, 32, [data_type])
    source.change_property(atom("XdndActionList"), Xatom.ATOM, 32, [atom("XdndActionCopy")])
    source.change_property(atom("XdndActionDescription"), Xatom.STRING, 8, b"Copy\0")
    selection = atom("XdndSelection")
    source.set_selection_owner(selection, X.CurrentTime)

    def send(name, l1=0, l2=0, l3=0, l4=0):
        message = event.ClientMessage(window=target, client_type=atom(name),
                                      data=(32, [source.id, l1, l2, l3, l4]))
        d.send_event(target, message)
        d.flush()

    send("XdndEnter", XDND_VERSION << 24, data_type, 0, 0)
    send("XdndPosition", 0, (x << 16) | y, X.CurrentTime, atom("XdndActionCopy"))

    dropped = False
    refuse_after = time.monotonic() + 3
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        while d.pending_events():
            e = d.next_event()
            if e.type == X.ClientMessage and e.client_type == atom("XdndStatus"):
                # As a pointer that keeps moving, the source asks again
                # until the target takes the drop or says no for long.
                if dropped:
                    continue
                if e.data[1][1] & 1:
                    dropped = True
                    send("XdndDrop", 0, X.CurrentTime)
                elif time.monotonic() > refuse_after:
                    send("XdndLeave")
                    print("refused")
                    return 0
                else:
                    time.sleep(0.05)
                    send("XdndPosition", 0, (x << 16) | y, X.CurrentTime,
                         atom("XdndActionCopy"))
            elif e.type == X.SelectionRequest and e.selection == selection:
                reply_property = e.property or e.target
                if e.target == data_type:
                    e.requestor.change_property(reply_property, data_type, 8, data)
                else:
                    reply_property = X.NONE
                notify = event.SelectionNotify(time=e.time, requestor=e.requestor,
                                               selection=e.selection, target=e.target,
                                               property=reply_property)
                e.requestor.send_event(notify)
                d.flush()
            elif e.type == X.ClientMessage and e.client_type == atom("XdndFinished"):
                print("accepted" if e.data[1][1] & 1 else "refused")
                return 0
        time.sleep(0.01)
    print("no finish from the target", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
