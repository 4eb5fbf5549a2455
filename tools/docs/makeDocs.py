#!/usr/bin/env python3
"""Writes the two documents of the data folder, data/info.pdf and
data/score.pdf, as plain PDF files: pages of wrapped text, and the score's
one-page timeline table, in the standard Helvetica faces, so no font is
embedded and no library is needed. Both PDFs are committed: run this after
changing a text and commit what it writes.

Usage: tools/docs/makeDocs.py [DATA_FOLDER]   (default: data/ of the project)
"""
import os
import sys
import textwrap

PAGE_WIDTH, PAGE_HEIGHT = 595, 842  # A4 in points
MARGIN = 56
BODY_SIZE, HEADING_SIZE, TITLE_SIZE = 11, 14, 22
WRAP = 80  # characters per body line at 11 pt Helvetica within the margins of A4
TABLE_SIZE = 9  # the timeline table, small enough for one page
TABLE_COLUMNS = (0, 44, 100)  # x of the TIME, IN SECTION and event columns
TABLE_WRAP = 84  # characters per event line at 9 pt within the last column


def escaped(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def wrapped(text, width):
    # File names such as velmoor-take-YYYYMMDD-HHMMSS.wav stay on one line.
    return textwrap.wrap(text, width, break_on_hyphens=False)


def layout(blocks):
    """Turns (kind, text) blocks into pages of (font, size, x, y, text) lines."""
    pages, page = [], []
    y = PAGE_HEIGHT - MARGIN

    def new_line(size, gap_before=0, leading=1.35):
        """Moves y down by one line, starting a new page when it runs out."""
        nonlocal y, page
        if not page:
            gap_before = 0  # no gap at the top of a page
        if y - gap_before - size < MARGIN:
            pages.append(page)
            page, y = [], PAGE_HEIGHT - MARGIN
        else:
            y -= gap_before
        y -= size * leading
        return y

    def place(font, size, text, gap_before=0, indent=0, leading=1.35):
        line_y = new_line(size, gap_before, leading)  # may start a new page
        page.append((font, size, MARGIN + indent, line_y, text))

    def place_row(font, cells, gap_before=0):
        """One table row; the last cell wraps within its column."""
        lines = wrapped(cells[-1], TABLE_WRAP) or [""]
        for i, line in enumerate(lines):
            row_y = new_line(TABLE_SIZE, gap_before if i == 0 else 0, leading=1.25)
            leading_cells = cells[:-1] if i == 0 else ("",) * (len(cells) - 1)
            for x, cell in zip(TABLE_COLUMNS, (*leading_cells, line)):
                if cell:
                    page.append((font, TABLE_SIZE, MARGIN + x, row_y, cell))

    for kind, text in blocks:
        if kind == "title":
            place("F2", TITLE_SIZE, text)
            y -= 6
        elif kind == "newpage":
            pages.append(page)
            page, y = [], PAGE_HEIGHT - MARGIN
        elif kind == "heading":
            place("F2", HEADING_SIZE, text, gap_before=12)
        elif kind == "item":
            lines = wrapped(text, WRAP - 4)
            for i, line in enumerate(lines):
                place("F1", BODY_SIZE, ("- " if i == 0 else "  ") + line, indent=8)
        elif kind == "columns":
            place_row("F2", text, gap_before=4)
        elif kind == "band":
            place("F2", TABLE_SIZE + 1, text, gap_before=5)
        elif kind == "row":
            place_row("F1", text)
        elif kind == "note":
            for i, line in enumerate(wrapped(text, TABLE_WRAP + 16)):
                place("F1", TABLE_SIZE, line, gap_before=3 if i == 0 else 0, leading=1.3)
        else:
            for i, line in enumerate(wrapped(text, WRAP)):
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
             "The program listens for signal on all four inputs of the default input device (on 1 and 2 "
             "when the device has fewer than four)."),
    ("item", "Practising with the computer's own microphone? Wear headphones, or the speakers feed back "
             "into the microphone and the score reacts to itself."),
    ("item", "The program uses the default input and output of the first audio server that has a device: "
             "JACK when it runs (at 44100 Hz), else PulseAudio, else ALSA. The control window shows the "
             "devices in use. If they are wrong, quit with ESC, choose the devices in the server's settings "
             "and start the program again."),
    ("item", "Connect the second display before starting the program: the score then fills it. With one "
             "display the score opens as a 1280 x 720 window 350 pixels from the left edge of the screen, "
             "over the right part of the control window (850 x 700, at the top left). It hides everything "
             "right of the master fader: the section clock, the reverb, the upper part of the keyboard "
             "picture with the high range pointer, the device lines and the button column (test tone, "
             "reset faders, INFO, Play with soundfile, score). Bring the control window to the front, or "
             "move the score window, to reach them."),
    ("item", "The keys act only while the control window has the keyboard focus; in the score window "
             "only ESC acts (it quits)."),
    ("heading", "Set-up"),
    ("item", "Set the instrument's sounding range: drag the two grey pointers above the keyboard picture "
             "to its lowest and highest notes. The red reminder SET PITCH RANGE!!! blinks until a pointer "
             "has been grabbed, or for the first 1800 frames of the score (30 s at 60 frames per second); "
             "then it stays lit. The range is sent to the electronics at every start."),
    ("item", "Set the input fader (IN to FX) so that loud playing lights the meter into its yellow zone "
             "but rarely into the red. The +0db line marks unity gain on every fader. Every start puts "
             "IN to FX back to +0db."),
    ("item", "Trigger: the small green pointer left of the faders is the loudness above which the score "
             "reacts to the instrument. It turns grey while the instrument is louder than the trigger. "
             "Start at 30; raise it in a noisy room, lower it for a quiet instrument."),
    ("item", "Test tone: while stopped, the test-tone button plays a tone through the master output to "
             "check the speakers. Click again to stop it. The start button and Play with soundfile switch "
             "it off; a start by the space bar or a digit key leaves it sounding until the stop."),
    ("item", "Reset faders puts all faders back to their starting values. It acts on every second click: "
             "the click after a reset (or after a stop) only re-arms it."),
    ("heading", "Performing"),
    ("item", "Start and stop with the large green button or the space bar; 's' also stops a live run. "
             "A stop turns the score window black and reloads the electronics for the next start. The "
             "faders keep their settings, but a stop by the button sets INST OUT to 0.2."),
    ("item", "The clock box shows the section (1 to 3), the time since the start and the time within the "
             "section. The titles appear after a lead-in of five seconds. The score document has a "
             "timeline of the cues."),
    ("item", "Rehearsal: while stopped, the keys 1, 2 and 3 start a live run directly from section 1, 2 "
             "or 3."),
    ("item", "Recording: press 'r' as the first key after start-up or after a stop, and the next run is "
             "recorded from its start to its stop. If another key comes first, 'r' does nothing until the "
             "next stop; nothing on the screen shows that a take is armed. Each take is two new WAV files "
             "in the Desktop folder (the XDG desktop folder, else ~/Desktop; made when missing), named "
             "after the date and time of its start: velmoor-take-YYYYMMDD-HHMMSS.wav holds the master in "
             "stereo, and velmoor-take-YYYYMMDD-HHMMSS-dry.wav beside it the dry instrument in mono, both "
             "32-bit float at 44100 Hz. No take overwrites another: when either name is taken, -2, -3 ... "
             "is added to both. The console prints the two paths when the take starts and when it is "
             "closed; if the folder cannot be made or written, the console says so and the run goes on "
             "without a take."),
    ("item", "Play with soundfile starts a run in which the electronics play their own sound file, a "
             "synthesised instrument take about 11 minutes long that the build makes, in place of the live "
             "input, through the same analysis, meters and mixer: the score reacts to it as to a player, "
             "so the score and the speakers can be checked without one. It starts only while stopped, and "
             "after an 's' stop only once a live run has been started and stopped by the space bar or the "
             "start button. It sets INST OUT to 1.0. During the run the space bar, 's' and the start "
             "button do nothing; its own button stops it, sets INST OUT to 0.2, and the live input comes "
             "back."),
    ("item", "ESC quits the program at once; a take being recorded is closed first. Never use it during "
             "a performance."),
    ("heading", "What the electronics do"),
    ("text", "The Pd patch follows the pitch and loudness of the instrument in up to eight voices and "
             "reports them to the score, which moves, sizes and colours its words from them; pitches "
             "outside the instrument's range are not reported. The patch also processes the instrument's "
             "sound and sends it, with reverb, to the stereo output. Seven curve voices come in one by one "
             "in section 1 and leave one by one in section 3, and two sounds of the electronics come at "
             "2:55 and 6:00 (see the score's timeline). The faders set the levels: IN to FX the input to "
             "the effects, FX OUT the processed sound, INST OUT the direct instrument, MASTER the total; "
             "decay and wet set the reverb, which acts on all of them. The meters show the levels the "
             "patch reports."),
]

# The piece's clock, in milliseconds of section time; the score program
# counts the same values (the section lengths, the lead-in and the cues).
SECTION_LENGTHS = (205000, 180000)  # sections 1 and 2; section 3 runs until the stop
TIMED_SOUNDS = (175000, 360000)  # the electronics' two sounds, in ms of the piece

TIMELINE = [
    ("Section 1 - the path: 3:25", [
        (0, "Start. All eight curves draw from the first frame; the curve voices c0 to c6 are off"),
        (5000, "End of the lead-in: the title fades in, and out again from 0:12"),
        (14000, "The word slots begin; the lead phrase (voice 7) shows until 3:00"),
        (65000, "Curve voice c0 on; word slot 0 open until 2:25"),
        (85000, "c1 on; slot 1 open until 2:45"),
        (110000, "c2 on; slot 2 open until 3:10"),
        (117000, "c3 on; slot 3 open until 3:17"),
        (125000, "The word slots take short phrases; the trails grow longer"),
        (130000, "c4 on; slot 4 open to the end of the section"),
        (137000, "c5 on; slot 5 open to the end"),
        (152000, "c6 on; slot 6 open to the end"),
        (160000, "The curves' fragments stop growing and become shorter"),
        (172000, "A cloud of fragments spreads from the centre over the whole score by 3:05"),
        ("sound", 0),
        (180000, "The lead phrase stops"),
        (195000, "The curves go dark; from 3:16 the score fades to black"),
    ]),
    ("Section 2 - fragments: 3:00", [
        (0, "Two heading lines fade in, and out from 0:08; a cloud of fragments until 0:33; from 0:04 "
            "the black lifts"),
        (10000, "The lead phrase may show, until 2:54; the grids have 1 to 3 rows"),
        (12000, "The lead grid (voice 7) may show, beside curve 7"),
        (24000, "Grid 0 enters, following its voice's pitch; word slot 0 opens"),
        (29000, "Grid 1 and slot 1"),
        (41000, "Grid 2 and slot 2"),
        (50000, "Grids of up to 4 rows; the word slots take new short phrases"),
        (51000, "Grid 3 and slot 3"),
        (63000, "Grid 4 and slot 4"),
        (65000, "Grid 5 and slot 5"),
        (67000, "Grids of up to 5 rows"),
        (71000, "Grid 6 and slot 6"),
        (80000, "Grids of up to 6 rows, spread wider; the slots' phrases grow larger"),
        (105000, "The slots' phrases turn white"),
        (120000, "The lead phrase turns white and larger; the phrases fade more slowly"),
        (133000, "Grids 0 to 6 leave their voices' pitch and scatter in bands"),
        (140000, "Nothing fades any more: every trace stays on the score"),
        (150000, "A second cloud; the lead grid in the largest font, at its voice's pitch"),
        ("sound", 1),
        (160000, "Grids of up to 9 rows; the word slots close one by one, the last at 2:54"),
        (170000, "Grids 0, 1 and 3 to 6 fade out by 3:00"),
    ]),
    ("Section 3 - closing: from 6:25, no end of its own", [
        (0, "Two opening lines fade in, and out from 0:15; curves 0 to 6 brighten out of the dark"),
        (22000, "The word slots begin (0, 2, 4, 6 and the lead), with words from the end of the walk"),
        (50000, "c6 off"),
        (65000, "c5 off"),
        (80000, "Curve 7 appears; all eight slots; the curves brighten further"),
        (97000, "c4 off"),
        (110000, "c3 off"),
        (120000, "Curves 0 to 6 dim"),
        (134000, "c2 off"),
        (150000, "c1 off"),
        (175000, "The word slots are no longer drawn"),
        (180000, "Curves 0 to 6 stop; two closing lines fade in, and out from 3:09"),
        (190000, "c0 off: the last curve voice has gone"),
        (230000, "Curve 7 stops; the score fades to black within about 3 s and stays black"),
    ]),
]


def clock(ms):
    seconds = int(ms // 1000)
    return "%d:%02d" % (seconds // 60, seconds % 60)


def timeline_rows():
    """The table's blocks: each section's band, then its rows in time order."""
    blocks = [("columns", ("TIME", "IN SECTION", "What happens"))]
    start = 0
    for number, (band, events) in enumerate(TIMELINE):
        blocks.append(("band", band))
        for at, text in events:
            if at == "sound":
                at, text = TIMED_SOUNDS[text] - start, "Electronics: timed sound %d" % (text + 1)
            blocks.append(("row", (clock(start + at), clock(at), text)))
        if number < len(SECTION_LENGTHS):
            start += SECTION_LENGTHS[number]
    return blocks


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
    ("item", "Follow the clock on the control screen. Section changes happen by themselves; the last page "
             "gives the time of every cue."),
    ("heading", "Lead-in (0:00 - 0:05)"),
    ("text", "Silence. The title appears after five seconds."),
    ("heading", "Section 1 (3:25) - the path"),
    ("text", "Curves of words trace the way out. Begin with single, sustained sounds, each given time to "
             "be answered by the score. Let phrases grow as the curve voices of the electronics come in, "
             "one after another from 1:05 to 2:32; follow the curves' rise and fall with the pitch. "
             "Towards the end of the section the phrases become longer and closer together."),
    ("heading", "Section 2 (3:00) - fragments"),
    ("text", "Grids of phrase fragments fill the screen, with headings that fade in and out. Play short, "
             "varied figures; use the whole range and quick changes of loudness, so that the fragments "
             "scatter and gather. Rests are part of the texture: let some fragments settle before the "
             "next figure."),
    ("heading", "Section 3 (from 6:25) - closing"),
    ("text", "The curves brighten out of the dark, carrying words from the last part of the walk, then dim; "
             "the curve voices leave one by one, the last at 3:10 into the section. Slow down; the sounds "
             "become quieter and longer and stay low in the range. Two closing lines appear at 3:00, and "
             "from 3:50 the screen fades to black; stop playing when it is dark, hold the silence, then "
             "stop the performance."),
    ("newpage", None),
    ("heading", "Timeline"),
    ("note", "TIME and IN SECTION are the control screen's two clocks; each section change comes a frame "
             "or two late, and so do the grid cues of section 2, which count from its first frame after "
             "0:08. Curve, grid and word slot i follow voice i of the analysis; voice 7 leads. c0 to c6 "
             "are the seven curve voices of the electronics. Keys 2 and 3 start at the section's 0:00."),
] + timeline_rows()


def main():
    project = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(project, "data")
    score_pages = layout(SCORE)
    text_pages = layout(SCORE[:SCORE.index(("newpage", None))])
    if len(score_pages) != len(text_pages) + 1:
        sys.exit("makeDocs: the timeline no longer fits on one page; shorten its rows")
    for name, title, pages in (("info.pdf", "Velmoor - performance notes", layout(INFO)),
                               ("score.pdf", "Velmoor - score", score_pages)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(pdf_bytes(title, pages))


if __name__ == "__main__":
    main()
