"""rangedraw run as a process from this machine, over real pipes, files, a
socket and a terminal: one table of cases per behaviour.

The build says how to start the target's programs here (tests/CMakeLists.txt):
  RANGEDRAW_PROGRAM    the program under test
  RANGEDRAW_RUN_TARGET the build's run-target, which starts it: as it is
                       where this machine's kernel runs it, otherwise under
                       qemu-user or cmake/wine-run
  RANGEDRAW_DRAWS      tests/draws.cpp built for the same target: the values
                       of that C library's own rand() after srand(seed)
  RANGEDRAW_SYSTEM     the target's system, Linux or Windows
  RANGEDRAW_SANITIZED  1 in a build with the sanitizers
Every run is bounded: a program that does not end within LIMIT seconds is
killed and its row fails, saying so, and every row after it fails at once,
so that a program that hangs holds the suite for LIMIT seconds, not for
LIMIT seconds a row.
"""

import os
import pathlib
import resource
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
from contextlib import ExitStack
from dataclasses import dataclass
from typing import Optional, Union

import pytest

PROGRAM = os.environ["RANGEDRAW_PROGRAM"]
RUN_TARGET = os.environ["RANGEDRAW_RUN_TARGET"]
DRAWS = os.environ["RANGEDRAW_DRAWS"]
WINDOWS = os.environ["RANGEDRAW_SYSTEM"] == "Windows"
SANITIZED = os.environ.get("RANGEDRAW_SANITIZED") == "1"

LIMIT = 60  # seconds that one run may take, wine's start included
hung = None  # why an earlier run was killed, once one was
# The Windows C runtime writes text with CR LF.
EOL = b"\r\n" if WINDOWS else b"\n"
PROMPT = b"Enter two integers: "
INPUT_ERROR = b"rangedraw: expected two integers between -2147483648 and 2147483647"
INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1


def now():
    """The clock's second."""
    return int(time.time())


def earliest():
    """The earliest second a program started now may seed from: the C
    library's time() may read a coarse clock, up to a tick behind now()'s."""
    return now() - 1


# The reference: the first nine values of rand() for each seed, fetched from
# the target's own C library a batch of seconds at a time.
_rands = {}


def rands(seed):
    if seed not in _rands:
        seeds = range(seed, seed + 64)
        done = subprocess.run(
            [RUN_TARGET, DRAWS, "9", *map(str, seeds)],
            stdin=subprocess.DEVNULL,
            capture_output=True,
            timeout=LIMIT,
            check=True,
        )
        rows = done.stdout.split()
        assert len(rows) == 9 * len(seeds), f"draws printed: {done.stdout!r}"
        for i, s in enumerate(seeds):
            _rands[s] = [int(v) for v in rows[9 * i : 9 * i + 9]]
    return _rands[seed]


def lines(seed, num1, num2, eol=EOL):
    """The nine result lines of a run seeded with seed: the smaller bound
    plus the remainder of each rand() by the span."""
    low, high = min(num1, num2), max(num1, num2)
    return b"".join(b"Random # = %d" % (low + r % (high - low + 1)) + eol for r in rands(seed))


@dataclass(frozen=True)
class Draws:
    """What a run writes when it draws: the prompt, then the nine lines that
    its seed gives."""

    num1: int
    num2: int

    def __call__(self, seed):
        return PROMPT + lines(seed, self.num1, self.num2)


def assert_seeded(got, want, before, after):
    """got is want(seed) for one of the seconds a run between before and
    after may have seeded from; want may also be plain bytes."""
    render = want if callable(want) else (lambda _: want)
    if any(got == render(t) for t in range(before, after + 1)):
        return
    pytest.fail(
        f"output matches no seed in [{before}, {after}]:\n{got!r}\n"
        f"for seed {before} it would be:\n{render(before)!r}"
    )


def read_prompt(fd):
    """What the program writes before it waits for input: a wrong prompt
    ends the read a second after it, not LIMIT seconds after."""
    return read_some(fd, len(PROMPT), LIMIT, gap=1)


@dataclass(frozen=True)
class Setup:
    """The circumstances of a run. By default pipes on all three streams and
    SIGPIPE at its default action, as from a shell."""

    # pipe, directory (which cannot be read), closed (no descriptor 0),
    # reset_socket (the input, then a read that fails with ECONNRESET), or
    # a descriptor of the test's own
    stdin: Union[str, int] = "pipe"
    # pipe, file (read back after the run), dev_full, read_only (a
    # descriptor open for reading only), or closed (no descriptor 1)
    stdout: str = "pipe"
    reader_leaves: bool = False  # the reader of stdout closes it once the prompt is in
    sigpipe_ignored: bool = False
    # RLIMIT_FSIZE, with SIGXFSZ ignored so that a write past it fails
    file_size_limit: Optional[int] = None
    close_fails: bool = False  # strace makes the close of standard output fail with EIO
    # All three streams on a pseudo-terminal, whose master the test holds:
    # its input is typed there, and all the program shows is read there.
    terminal: bool = False


@dataclass
class Outcome:
    status: int  # the exit status, or minus the signal that ended the program
    out: bytes  # all that reached standard output, the leaving reader's share too, or the screen
    err: bytes
    writes: Optional[int]  # write() calls the kernel counted, None where it counts none
    before: int  # the clock's seconds around the run
    after: int


def read_some(fd, want, timeout, gap=None):
    """Reads from fd until want bytes have come, its end, or timeout seconds
    pass without data; once data has come, gap seconds without more end it
    too, if given."""
    got = b""
    while len(got) < want and select.select([fd], [], [], gap if got and gap else timeout)[0]:
        try:
            chunk = os.read(fd, want - len(got))
        except OSError:  # a terminal's master reads EIO once the program has gone
            break
        if not chunk:
            break
        got += chunk
    return got


def reset_socket(data):
    """A socket that reads data, then fails with ECONNRESET, every time: its
    peer is closed with bytes of its own left unread."""
    ours, theirs = socket.socketpair()
    ours.sendall(data)
    theirs.sendall(b"x")
    ours.close()
    return theirs


def strace_prefix(path):
    """strace, injecting EIO into every close of the file at path: -P picks
    the calls on that file alone, so the dynamic loader's and the emulator's
    own closes pass. -D makes the program the child of the process that
    counts its writes, and strace a process of its own."""
    strace = shutil.which("strace")
    if strace is None:
        pytest.skip("strace not found (Debian: strace), which makes the close of standard "
                    "output fail")
    return [strace, "-f", "-qq", "-D", "-o", "/dev/null", "-P", path]


class Child:
    """The program, started under setup; finish() gives its input, waits for
    it and returns the outcome. Leaving the with block kills it if it is
    still running, so no program outlives its test."""

    def __init__(self, setup=Setup(), input=b"", args=()):
        if hung:
            pytest.fail(f"not started, as an earlier run hung: {hung}")
        self.setup = setup
        self.input = input
        self.stack = ExitStack()
        command = [RUN_TARGET, PROGRAM, *args]
        env = None
        first = []  # what the child does before it execs, in this order
        stdin = subprocess.PIPE
        if isinstance(setup.stdin, int):
            stdin = setup.stdin
        elif setup.stdin == "directory":
            stdin = os.open("/", os.O_RDONLY)
            self.stack.callback(os.close, stdin)
        elif setup.stdin == "closed":
            stdin = subprocess.DEVNULL
            first.append(lambda: os.close(0))
        elif setup.stdin == "reset_socket":
            stdin = self.stack.enter_context(reset_socket(input)).fileno()
        self.file = None
        stdout = subprocess.PIPE
        if setup.stdout in ("file", "read_only"):
            self.file = self.stack.enter_context(tempfile.NamedTemporaryFile())
            stdout = self.file
            if setup.stdout == "read_only":
                stdout = self.stack.enter_context(open(self.file.name, "rb"))
        elif setup.stdout == "dev_full":
            stdout = self.stack.enter_context(open("/dev/full", "wb"))
        elif setup.stdout == "closed":
            stdout = subprocess.DEVNULL
            first.append(lambda: os.close(1))
        self.master = slave = None
        stderr = subprocess.PIPE
        if setup.terminal:
            self.master, slave = os.openpty()
            self.stack.callback(os.close, self.master)
            stdin = stdout = stderr = slave
        if setup.sigpipe_ignored:
            first.append(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        if setup.file_size_limit is not None:
            limit = setup.file_size_limit
            first.append(lambda: signal.signal(signal.SIGXFSZ, signal.SIG_IGN))
            first.append(lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
        if setup.close_fails:
            assert self.file is not None, "the close is made to fail on a file"
            inject = ["-e", "trace=close", "-e", "inject=close:error=EIO"]
            command = strace_prefix(self.file.name) + inject + command
            if SANITIZED:
                # LeakSanitizer cannot work under ptrace; every other run of
                # this build still checks for leaks.
                env = dict(os.environ)
                env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        # On Linux the program runs under COUNTER, which counts its writes.
        self.count = told = None
        if not WINDOWS:
            self.count, told = os.pipe()
            self.stack.callback(os.close, self.count)
            first.append(lambda: os.dup2(told, 9))
            command = ["/bin/sh", "-c", COUNTER, "sh", *command]
        self.before = earliest()
        try:
            self.process = subprocess.Popen(
                command,
                pass_fds=() if told is None else (9,),
                stdin=stdin,
                stdout=stdout,
                stderr=stderr,
                env=env,
                # Its own session, so that a program that hangs is killed
                # with all it started.
                start_new_session=True,
                preexec_fn=(lambda: [step() for step in first]) if first else None,
            )
        except BaseException:
            self.stack.close()
            raise
        finally:
            # Only the program holds the terminal, so that its master reads
            # the end once the program has gone.
            if slave is not None:
                os.close(slave)
            if told is not None:
                os.close(told)
        self.started = time.monotonic()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.returncode is None:
            global hung
            if not hung and time.monotonic() - self.started > LIMIT:
                # The test gave up on it some other way, such as a prompt
                # that never came: it hung all the same.
                hung = f"the program was still running {LIMIT} s after its start, and was killed"
            self.kill()
        for pipe in (self.process.stdin, self.process.stdout, self.process.stderr):
            try:
                if pipe is not None:
                    pipe.close()
            except BrokenPipeError:  # input left unread in its buffer
                pass
        self.stack.close()

    def kill(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()

    def finish(self, input=None, limit=LIMIT, keep_input_open=False):
        """Writes input (the setup's by default) and ends standard input,
        takes all the output and waits for the program's end."""
        deadline = time.monotonic() + limit
        input = self.input if input is None else input
        out = b""
        if self.setup.reader_leaves:
            out = read_prompt(self.process.stdout.fileno())
            self.process.stdout.close()
        streams = {}

        def drain(name, pipe):
            streams[name] = pipe.read()

        def feed(pipe):
            try:
                pipe.write(input)
                pipe.flush()
                if not keep_input_open:
                    pipe.close()
            except BrokenPipeError:  # the program stopped reading, as it may
                pass

        def screen():
            # Typed at the terminal, then all it shows until the program
            # has gone, the echo of the typing too.
            os.write(self.master, input)
            streams["stdout"] = read_some(self.master, 1 << 20, limit)

        threads = []
        if self.master is not None:
            threads.append(threading.Thread(target=screen, daemon=True))
        elif self.process.stdin is not None:
            threads.append(threading.Thread(target=feed, args=(self.process.stdin,), daemon=True))
        for name in ("stdout", "stderr"):
            pipe = getattr(self.process, name)
            if pipe is not None and not pipe.closed:
                threads.append(threading.Thread(target=drain, args=(name, pipe), daemon=True))
        for thread in threads:
            thread.start()
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                self.kill()
                global hung
                hung = f"the program did not end within {limit} s, and was killed"
                pytest.fail(hung)
            time.sleep(0.002)
        writes = None
        if self.count is not None:
            told = os.read(self.count, 32)
            writes = int(told) if told else None
        after = now()
        for thread in threads:
            thread.join(max(0, deadline - time.monotonic()))
            if thread.is_alive():
                pytest.fail(f"the program's streams were still open {limit} s after its start")
        out += streams.get("stdout", b"")
        if self.setup.stdout == "file":
            self.file.seek(0)
            out = self.file.read()
        err = streams.get("stderr", b"")
        return Outcome(self.process.returncode, out, err, writes, self.before, after)


# sh -c COUNTER sh COMMAND... runs COMMAND as its one child and, once that
# has ended, writes to descriptor 9 the write() calls the kernel counted for
# it. Linux lets only root read the count of a program that has ended
# (/proc/PID/io), but adds the count of each child that a process reaps to
# that process's own, which it may read; sh itself writes nothing before.
# It ends as the child did, by its signal too.
COUNTER = """
"$@" 9>&-
status=$?
while read -r key value; do
  if [ "$key" = syscw: ]; then echo "$value" >&9; fi
done </proc/$$/io
if [ "$status" -gt 128 ]; then kill -s "$(kill -l "$status")" $$; fi
exit "$status"
"""


def run(input=b"", setup=Setup(), args=()):
    with Child(setup, input, args) as child:
        return child.finish()


# Each: a name, the input, the two bounds it reads, and the arguments.
GOOD = [
    ("one_line", b"1 6\n", 1, 6, ()),
    ("swapped", b"6 1\n", 6, 1, ()),
    ("two_lines", b"1\n6\n", 1, 6, ()),
    ("blank_lines_and_no_final_newline", b"\n\n  1 \t\n\n 6", 1, 6, ()),
    ("extra_input_left_unread", b"1 6 7 8\nmore words here\n", 1, 6, ()),
    ("letters_after_second", b"1 6abc\n", 1, 6, ()),
    ("fraction_after_second", b"1 2.5\n", 1, 2, ()),
    ("negative", b"-3 3\n", -3, 3, ()),
    ("both_negative", b"-1 -5\n", -1, -5, ()),
    ("equal", b"4 4\n", 4, 4, ()),
    ("plus_signs", b"+7 +9\n", 7, 9, ()),
    ("leading_zeros_are_decimal", b"007 010\n", 7, 10, ()),
    ("widest", b"-2147483648 2147483647\n", INT32_MIN, INT32_MAX, ()),
    ("widest_swapped", b"2147483647 -2147483648\n", INT32_MAX, INT32_MIN, ()),
    # Wider than 2^31 values, and far from 2^31 and 2^32: a span worked out
    # in 32 bits wraps to -294967295 and to -1000 here.
    ("wider_than_2_31", b"-2000000000 2000000000\n", -2000000000, 2000000000, ()),
    ("wider_than_2_31_swapped", b"2000000000 -2000000000\n", 2000000000, -2000000000, ()),
    ("a_thousand_short_of_2_32", b"2147483147 -2147483148\n", 2147483147, -2147483148, ()),
    ("arguments_ignored", b"1 6\n", 1, 6, ("--help", "-n", "5", "x")),
    # As input files from Windows come.
    ("crlf_line_ends", b"1\r\n6\r\n", 1, 6, ()),
    ("nul_after_second", b"1 6\0 9\n", 1, 6, ()),
    # Far more than a pipe holds, none of it read.
    ("more_input_than_a_pipe_holds", b"1 6" + b" 7" * 500000, 1, 6, ()),
]


@pytest.mark.parametrize(
    "input,num1,num2,args", [row[1:] for row in GOOD], ids=[row[0] for row in GOOD]
)
def test_good_input_gives_the_prompt_and_nine_draws(input, num1, num2, args):
    outcome = run(input, args=args)
    assert_seeded(outcome.out, Draws(num1, num2), outcome.before, outcome.after)
    assert (outcome.status, outcome.err) == (0, b"")


def test_equal_bounds_need_no_reference():
    assert run(b"4 4\n").out == FOURS


BAD = [
    b"",
    b"  \n\n",
    b"abc",
    b"abc 1\n",
    b"1",
    b"1\n",
    b"1 x\n",
    b"1,6\n",
    b"0x10 5\n",
    b"2147483648 1\n",
    b"1 -2147483649\n",
    b"99999999999999999999 1\n",
    b"1 -99999999999999999999\n",
    b"-\n",
    b"- 5\n",
    b"1 +\n",
    b"+ 1 2\n",
    b"1.5 2\n",
    # NUL is no white space.
    b"1\0 6\n",
    b"\0" b"1 6\n",
]


@pytest.mark.parametrize("input", BAD)
def test_bad_input_fails_with_status_1_and_no_result_line(input):
    outcome = run(input)
    assert (outcome.status, outcome.out, outcome.err) == (1, PROMPT, INPUT_ERROR + EOL)


def test_a_file_is_left_right_after_the_second_integer():
    # Whoever reads the same file next must start right after the "6",
    # whatever the program's input buffer took in.
    with tempfile.TemporaryFile() as file:
        file.write(b"1 6abc\nthe rest\n")
        file.flush()
        os.lseek(file.fileno(), 0, os.SEEK_SET)
        outcome = run(setup=Setup(stdin=file.fileno()))
        assert outcome.status == 0
        assert os.lseek(file.fileno(), 0, os.SEEK_CUR) == 3


def test_the_prompt_shows_before_any_input_arrives():
    with Child() as child:
        stdout = child.process.stdout.fileno()
        assert read_prompt(stdout) == PROMPT
        # Nothing more comes until the input does.
        assert read_some(stdout, 1, 0.3) == b""
        outcome = child.finish(b"-5 -1\n")
    assert_seeded(outcome.out, lambda t: lines(t, -5, -1), outcome.before, outcome.after)
    assert outcome.status == 0


def test_runs_whose_draws_fall_in_one_second_print_the_same_numbers():
    # Both started and waiting at their prompts, then given their input at
    # once, so that their first draws are moments apart; and that well
    # inside a second, as the C library's clock may lag this one by a tick.
    for _ in range(20):
        with Child() as first, Child() as second:
            for child in (first, second):
                assert read_prompt(child.process.stdout.fileno()) == PROMPT
            while not 0.05 < time.time() % 1 < 0.5:
                time.sleep(0.01)
            fed_in = now()
            outcomes = [child.finish(b"-1000000000 1000000000\n") for child in (first, second)]
        if now() != fed_in:
            continue  # the clock moved on meanwhile; try again
        assert outcomes[0].out == outcomes[1].out
        want = lines(fed_in, -1000000000, 1000000000)
        assert outcomes[0].out == want, f"not the draws of second {fed_in}"
        return
    pytest.fail("never had two runs draw within one clock second")


@pytest.mark.not_applicable(WINDOWS, "a Windows console is no POSIX terminal")
def test_the_dialogue_at_a_terminal():
    with Child(Setup(terminal=True)) as child:
        # The prompt shows on the terminal while the program waits.
        assert read_prompt(child.master) == PROMPT
        outcome = child.finish(b"3 -3\n")
    assert outcome.status == 0
    # The terminal echoes the user's line, and its line discipline turns
    # each line break into CR LF.
    def screen(seed):
        return b"3 -3\r\n" + lines(seed, 3, -3, b"\r\n")

    assert_seeded(outcome.out, screen, outcome.before, outcome.after)


@dataclass(frozen=True)
class Want:
    """How a run must end: all that reaches standard output (bytes, or
    Draws), the exit status or minus the signal, the line on standard error
    without its line end, and the write() calls the kernel counts: a failed
    one on /dev/full or a broken pipe counts, one on a descriptor that is
    not open for writing does not, and more would mean the program went on
    writing after the failure. None: not counted there."""

    out: Union[bytes, Draws]
    status: int
    err: bytes = b""
    writes: Optional[int] = None


# The whole dialogue for "4 4", as every draw from 4 to 4 is 4, and its
# first three result lines.
FOURS = (pathlib.Path(__file__).parent / "output-for-4-4.txt").read_bytes().replace(b"\n", EOL)
THREE_FOURS = PROMPT + b"".join(FOURS[len(PROMPT) :].splitlines(keepends=True)[:3])
FULL = b"rangedraw: write error: No space left on device"
BAD_FD_WRITE = b"rangedraw: write error: Bad file descriptor"
NOT_ON_WINDOWS_SOCKET = "a socket that resets is a POSIX fixture"

# Each: a name, the setup, the input (in the pipe or the socket), then how it
# ends on Linux and on Windows, or why the row cannot apply to Windows.
FAILURES = [
    ("stdin_is_a_directory", Setup(stdin="directory"), b"",
     Want(PROMPT, 1, b"rangedraw: read error: Is a directory", 2),
     # wine hands the directory's read error on as ERROR_INVALID_FUNCTION.
     Want(PROMPT, 1, b"rangedraw: read error: Invalid argument")),
    ("stdin_closed", Setup(stdin="closed"), b"",
     Want(PROMPT, 1, b"rangedraw: read error: Bad file descriptor", 2),
     # Decided: what the program reports under wine, which makes of a
     # closed descriptor 0 a standard input whose reads fail with EINVAL. A
     # Windows parent starting it with no standard input handle would give
     # EBADF, which cannot be made from here (docs/building.md).
     Want(PROMPT, 1, b"rangedraw: read error: Invalid argument")),
    # The prompt's write fails; the message.
    ("stdout_full", Setup(stdout="dev_full"), b"1 6\n",
     Want(b"", 1, FULL, 2),
     Want(b"", 1, FULL)),
    # Two failures: the prompt's comes first and wins, with its own reason,
    # and nothing is read after it.
    ("stdout_full_input_bad", Setup(stdout="dev_full"), b"abc\n",
     Want(b"", 1, FULL, 2),
     Want(b"", 1, FULL)),
    ("stdout_full_stdin_a_directory", Setup(stdout="dev_full", stdin="directory"), b"",
     Want(b"", 1, FULL, 2),
     Want(b"", 1, FULL)),
    ("stdout_full_read_fails_after_second", Setup(stdout="dev_full", stdin="reset_socket"), b"1 6",
     Want(b"", 1, FULL, 2),
     NOT_ON_WINDOWS_SOCKET),
    # No failure: the read that fails looks past the second integer, which
    # is complete. The prompt and nine lines.
    ("read_fails_after_second", Setup(stdin="reset_socket"), b"1 6",
     Want(Draws(1, 6), 0, b"", 10),
     NOT_ON_WINDOWS_SOCKET),
    # Refused before the kernel counts the call.
    ("stdout_read_only", Setup(stdout="read_only"), b"1 6\n",
     Want(b"", 1, BAD_FD_WRITE, 1),
     # ERROR_ACCESS_DENIED, which the C runtime reports as EBADF.
     Want(b"", 1, BAD_FD_WRITE)),
    # A write on a closed descriptor never reaches the kernel's count.
    ("stdout_closed", Setup(stdout="closed"), b"1 6\n",
     Want(b"", 1, BAD_FD_WRITE, 1),
     Want(b"", 1, BAD_FD_WRITE)),
    # The prompt, the first line's failed write, the message.
    ("reader_gone_sigpipe_ignored", Setup(reader_leaves=True, sigpipe_ignored=True), b"1 6\n",
     Want(PROMPT, 1, b"rangedraw: write error: Broken pipe", 3),
     "Windows has no SIGPIPE to ignore; reader_gone is its case"),
    # As other tools end: by the signal, without a message. The prompt and
    # the first line's write, which raised it. On Windows there is no
    # SIGPIPE: the write fails with ERROR_NO_DATA.
    ("reader_gone", Setup(reader_leaves=True), b"1 6\n",
     Want(PROMPT, -signal.SIGPIPE, b"", 2),
     Want(PROMPT, 1, b"rangedraw: write error: Invalid argument")),
    # Room for the prompt and three lines exactly: the fourth line's write
    # fails as a whole with EFBIG, and the lines before it stay. The
    # prompt, three lines, the failed one, the message.
    ("file_size_limit_after_three_lines",
     Setup(stdout="file", file_size_limit=len(THREE_FOURS)), b"4 4\n",
     Want(THREE_FOURS, 1, b"rangedraw: write error: File too large", 6),
     "a file size limit (RLIMIT_FSIZE) is a POSIX one"),
    # An error that only the close after the ninth line reports (NFS,
    # quotas). The prompt, nine lines, the message.
    ("close_fails", Setup(stdout="file", close_fails=True), b"4 4\n",
     Want(FOURS, 1, b"rangedraw: write error: Input/output error", 11),
     "the Windows C runtime closes through wine's server, where no injection here reaches"),
]


@pytest.mark.parametrize("setup,input,linux,windows", [
    pytest.param(*row[1:], id=row[0], marks=pytest.mark.not_applicable(WINDOWS, row[4]))
    if isinstance(row[4], str) else pytest.param(*row[1:], id=row[0])
    for row in FAILURES])
def test_stream_failure_reports_the_first_failure_with_its_reason(setup, input, linux, windows):
    want = windows if WINDOWS else linux
    outcome = run(input, setup)
    assert_seeded(outcome.out, want.out, outcome.before, outcome.after)
    assert outcome.status == want.status
    assert outcome.err == (want.err + EOL if want.err else b"")
    # A sanitizer's runtime makes write() calls of its own.
    if want.writes is not None and not SANITIZED:
        if outcome.writes is None:
            pytest.skip("the kernel's count of the program's write() calls (/proc/PID/io) "
                        "could not be read: a kernel without task I/O accounting")
        assert outcome.writes == want.writes


def test_a_run_that_hangs_fails_within_its_limit():
    global hung
    earlier = hung
    try:
        start = time.monotonic()
        with Child() as child:
            # The first integer, and standard input left open: the program
            # waits for the second.
            with pytest.raises(pytest.fail.Exception, match="did not end within 2 s"):
                child.finish(b"1", limit=2, keep_input_open=True)
        assert time.monotonic() - start < 2 + 10
        with pytest.raises(pytest.fail.Exception, match="not started, as an earlier run hung"):
            Child()
    finally:
        hung = earlier  # this test's own hang holds up no other


def test_the_reset_socket_resets_after_its_data():
    # The rows that read past the second integer count on this, which a
    # kernel could do otherwise: a plain end of input would pass them too.
    with reset_socket(b"1 6") as s:
        assert s.recv(16) == b"1 6"
        with pytest.raises(ConnectionResetError):
            s.recv(16)
