#!/usr/bin/env python3
"""Writes the two documents of the data folder, data/info.pdf and
data/score.pdf, as plain PDF files: pages of wrapped text in the standard
Helvetica faces, so no font is embedded and no library is needed.

Usage: tools/docs/makeDocs.py [DATA_FOLDER]   (default: data/ of the project)
"""
import os
import sys
import textwrap

PAGE_WIDTH, PAGE_HEIGHT = 595, 842  # A4 in points
MARGIN = 56
BODY_SIZE, HEADING_SIZE, TITLE_SIZE = 11, 14, 22
WRAP = 80  # characters per body line at 11 pt Helvetica within the margins of A4


def escaped(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def layout(blocks):
    """Turns (kind, text) blocks into pages of (font, size, x, y, text) lines."""
    pages, page = [], []
    y = PAGE_HEIGHT - MARGIN

    def place(font, size, text, gap_before=0, indent=0):
        nonlocal y, page
        if y - gap_before - size < MARGIN:
            pages.append(page)
            page, y = [], PAGE_HEIGHT - MARGIN
        else:
            y -= gap_before
        y -= size * 1.35
        page.append((font, size, MARGIN + indent, y, text))

    for kind, text in blocks:
        if kind == "title":
            place("F2", TITLE_SIZE, text)
            y -= 6
        elif kind == "heading":
            place("F2", HEADING_SIZE, text, gap_before=12)
        elif kind == "item":
            lines = textwrap.wrap(text, WRAP - 4)
            for i, line in enumerate(lines):
                place("F1", BODY_SIZE, ("- " if i == 0 else "  ") + line, indent=8)
        else:
            for i, line in enumerate(textwrap.wrap(text, WRAP)):
                place("F1", BODY_SIZE, line, gap_before=5 if i == 0 else 0)
    pages.append(page)
    return pages


def pdf_bytes(title, pages):
    objects = []  # bodies of objects 1..n

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    page_tree = add(None)
    regular = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    bold = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    info = add(("<< /Title (%s) /Producer (tools/docs/makeDocs.py) >>" % escaped(title)).encode("latin-1"))
    kids = []
    for number, page in enumerate(pages, start=1):
        ops = []
        for font, size, x, y, text in page:
            ops.append("BT /%s %d Tf %.1f %.1f Td (%s) Tj ET" % (font, size, x, y, escaped(text)))
        ops.append("BT /F1 9 Tf %d %d Td (%d / %d) Tj ET" % (PAGE_WIDTH // 2 - 10, MARGIN // 2, number, len(pages)))
        stream = "\n".join(ops).encode("latin-1")
        content = add(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
        kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                         "/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> >>"
                         % (page_tree, PAGE_WIDTH, PAGE_HEIGHT, content, regular, bold)).encode()))
    objects[catalog - 1] = ("<< /Type /Catalog /Pages %d 0 R >>" % page_tree).encode()
    objects[page_tree - 1] = ("<< /Type /Pages /Kids [%s] /Count %d >>"
                              % (" ".join("%d 0 R" % k for k in kids), len(kids))).encode()

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += (b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % (len(objects) + 1, catalog, info, xref))
    return bytes(out)


INFO = [
    ("title", "Velmoor - performance notes"),
    ("text", "Velmoor is a piece for one live instrument, live electronics and an animated text score. "
             "This program runs the electronics and the score. Read these notes before the first rehearsal."),
    ("heading", "Essentials"),
    ("item", "Turn off energy saving, the screensaver, notifications and the network before a performance: "
             "the piece runs for about eleven minutes and must not be interrupted."),
    ("item", "One mono input is required: a microphone on any of inputs 1 to 4 of an audio interface. "
             "The program listens for signal on all of them."),
    ("item", "Practising with the computer's own microphone? Wear headphones, or the speakers feed back "
             "into the microphone and the score reacts to itself."),
    ("item", "The control window shows the input and output devices in use. If they are wrong, quit with "
             "ESC, choose the devices in the system's sound settings and start the program again."),
    ("item", "Connect the second display before starting the program: the score then fills it. With one "
             "display the score opens in a window beside the control window."),
    ("heading", "Set-up"),
    ("item", "Set the instrument's sounding range: drag the two grey pointers above the keyboard picture "
             "to its lowest and highest notes. The red reminder SET PITCH RANGE!!! blinks until a pointer "
             "has been moved. The range is sent to the electronics at every start."),
    ("item", "Set the input fader (IN to FX) so that loud playing lights the meter into its yellow zone "
             "but rarely into the red. The +0db line marks unity gain on every fader."),
    ("item", "Trigger: the small green pointer left of the faders is the loudness above which the score "
             "reacts to the instrument. It turns grey while the instrument is louder than the trigger. "
             "Start at 30; raise it in a noisy room, lower it for a quiet instrument."),
    ("item", "Test tone: while stopped, the test-tone button plays a tone through the master output to "
             "check the speakers. Click again to stop it. Starting a performance switches it off."),
    ("item", "Reset faders puts all faders back to their starting values. It acts on every second click: "
             "the click after a reset (or after a stop) only re-arms it."),
    ("heading", "Performing"),
    ("item", "Start and stop with the large green button or the space bar. Stopping leaves the last "
             "screen up; the electronics are reloaded for the next start."),
    ("item", "The clock box shows the section (1 to 3), the time since the start and the time within the "
             "section. The titles appear after a lead-in of five seconds."),
    ("item", "Rehearsal: the keys 1, 2 and 3 start directly from a section. 's' also stops. Pressing 'r' "
             "as the first key after stopping asks the electronics to record the next run."),
    ("item", "Play with soundfile runs the piece against the recorded sound file instead of the live "
             "instrument, to check the score and the speakers without a player. Its button stops it again."),
    ("item", "ESC quits the program at once. Never use it during a performance."),
    ("heading", "What the electronics do"),
    ("text", "The Pd patch follows the pitch and loudness of the instrument in up to eight voices and "
             "reports them to the score, which moves, sizes and colours its words from them. The patch "
             "also processes the instrument's sound and sends it, with reverb, to the stereo output. "
             "The faders set its levels: IN to FX the input to the effects, FX OUT the processed sound, "
             "INST OUT the direct instrument, MASTER the total; decay and wet set the reverb, which "
             "acts on all of them. The meters show the levels the patch reports."),
]

SCORE = [
    ("title", "Velmoor - score"),
    ("text", "For one instrument, live electronics and animated text score. Duration about 11 minutes. "
             "The words of the score are taken from a first-person description of a favourite walk "
             "outdoors. The player reads the animated score on the second display and answers it; the "
             "score in turn listens to the player. Nothing is fixed to the note: the sections give a "
             "character, a density and a range, and the player's sound shapes what the audience sees."),
    ("heading", "General"),
    ("item", "Play inside the sounding range set on the control screen; the score maps the lowest and "
             "highest notes of that range to the bottom and top of its display."),
    ("item", "Sounds above the trigger level make words and curves move: louder sounds travel faster, "
             "further and brighter. Silence lets the score rest and fade."),
    ("item", "Follow the clock on the control screen. Section changes happen by themselves."),
    ("heading", "Lead-in (0:00 - 0:05)"),
    ("text", "Silence. The title appears after five seconds."),
    ("heading", "Section 1 (3:25) - the path"),
    ("text", "Curves of words trace the way out. Begin with single, sustained sounds, each given time to "
             "be answered by the score. Let phrases grow as more curves appear; follow their rise and "
             "fall with the pitch. Towards the end of the section the phrases become longer and closer "
             "together."),
    ("heading", "Section 2 (3:00) - fragments"),
    ("text", "Grids of phrase fragments fill the screen, with headings that fade in and out. Play short, "
             "varied figures; use the whole range and quick changes of loudness, so that the fragments "
             "scatter and gather. Rests are part of the texture: let some fragments settle before the "
             "next figure."),
    ("heading", "Section 3 (3:45 ->) - closing"),
    ("text", "The last curves and a cloud of fragments return to the opening material. Slow down; the "
             "sounds become quieter and longer and stay low in the range. The screen fades to black; "
             "stop playing when it is dark, hold the silence, then stop the performance."),
]


def main():
    project = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(project, "data")
    for name, title, blocks in (("info.pdf", "Velmoor - performance notes", INFO),
                                ("score.pdf", "Velmoor - score", SCORE)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(pdf_bytes(title, layout(blocks)))


if __name__ == "__main__":
    main()
