// The Android app's plain-Java parts on a desktop JVM: the asset folder filled once per version,
// the stop that runs exactly once as the activity ends, and the single answer per video request.
// Exits with 1 on the first failed check.
//
// Usage: java -cp app.jar:test.jar com.ravine.quobo.AndroidAppJvmTest ASSETS SCRATCH_DIR
package com.ravine.quobo;

import com.ravine.quobo.sdk.VideoAnswer;
import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.FilterInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.atomic.AtomicInteger;

public final class AndroidAppJvmTest {
    static int checks = 0;

    static void check(boolean ok, String what) {
        ++checks;
        if (!ok)
            throw new AssertionError(what);
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.err.println("usage: AndroidAppJvmTest ASSETS SCRATCH_DIR");
            System.exit(2);
        }
        try {
            File scratch = new File(args[1]);
            deleteTree(scratch);
            check(scratch.mkdirs(), "makes the scratch folder " + scratch);
            assetFolder(new File(scratch, "folder"));
            gameAssets(new File(args[0]), new File(scratch, "game"));
            gameStop();
            videoAnswer();
        } catch (AssertionError e) {
            System.err.println("FAILED after " + checks + " checks: " + e.getMessage());
            System.exit(1);
        }
        System.out.println("AndroidAppJvmTest: " + checks + " checks passed");
    }

    // --- the asset folder --------------------------------------------------------------------

    // Packaged files by path under "quobo/", as an APK's AssetManager lists and opens them.
    static class Packaged implements AssetFolder.Source {
        final Map<String, byte[]> files = new TreeMap<>();
        String failing = null; // this file's stream breaks half way
        final List<String> opened = new ArrayList<>();

        Packaged put(String path, String text) {
            files.put("quobo/" + path, text.getBytes(StandardCharsets.UTF_8));
            return this;
        }

        @Override
        public String[] list(String path) {
            TreeSet<String> names = new TreeSet<>();
            for (String file : files.keySet()) {
                if (!file.startsWith(path + "/"))
                    continue;
                String rest = file.substring(path.length() + 1);
                int slash = rest.indexOf('/');
                names.add(slash < 0 ? rest : rest.substring(0, slash));
            }
            return names.toArray(new String[0]);
        }

        @Override
        public InputStream open(String path) throws IOException {
            byte[] bytes = files.get(path);
            if (bytes == null)
                throw new IOException("no " + path);
            opened.add(path);
            InputStream in = new ByteArrayInputStream(bytes);
            if (!path.equals(failing))
                return in;
            return new FilterInputStream(in) {
                int left = bytes.length / 2;

                @Override
                public int read(byte[] b, int off, int len) throws IOException {
                    if (left <= 0)
                        throw new IOException("the read broke off");
                    int n = super.read(b, off, Math.min(len, left));
                    left -= n;
                    return n;
                }
            };
        }
    }

    // A name with no "/" in it, as AssetManager lists folders (entries of one folder).
    static class Listing implements AssetFolder.Source {
        final String[] names;

        Listing(String... names) {
            this.names = names;
        }

        @Override
        public String[] list(String path) {
            return path.equals("quobo") ? names : new String[0];
        }

        @Override
        public InputStream open(String path) {
            return new ByteArrayInputStream(new byte[] {1});
        }
    }

    static String read(File file) throws IOException {
        return new String(Files.readAllBytes(file.toPath()), StandardCharsets.UTF_8);
    }

    static void write(File file, String text) throws IOException {
        file.getParentFile().mkdirs();
        try (FileOutputStream out = new FileOutputStream(file)) {
            out.write(text.getBytes(StandardCharsets.UTF_8));
        }
    }

    // Every file under `folder` but the stamp, by relative path, with its text.
    static Map<String, String> contents(File folder) throws IOException {
        Map<String, String> found = new TreeMap<>();
        collect(folder, "", found);
        found.remove(AssetFolder.STAMP);
        return found;
    }

    static void collect(File folder, String prefix, Map<String, String> found) throws IOException {
        File[] children = folder.listFiles();
        if (children == null)
            return;
        for (File child : children) {
            String name = prefix + child.getName();
            if (child.isDirectory()) {
                collect(child, name + "/", found);
            } else {
                found.put(name, read(child));
            }
        }
    }

    static Map<String, String> expected(Packaged source) {
        Map<String, String> files = new TreeMap<>();
        source.files.forEach((path, bytes)
                                 -> files.put(path.substring("quobo/".length()),
                                     new String(bytes, StandardCharsets.UTF_8)));
        return files;
    }

    static boolean noLeftovers(File folder) {
        return !new File(folder.getPath() + ".new").exists()
            && !new File(folder.getPath() + ".old").exists();
    }

    static void assetFolder(File folder) throws IOException {
        Packaged v1 = new Packaged()
                          .put("ball/ball007.png", "ball one")
                          .put("music/04pop.mp3", "pop one")
                          .put("fonts/old.fnt", "to be dropped");
        Packaged v2 = new Packaged()
                          .put("ball/ball007.png", "ball two")
                          .put("music/04pop.mp3", "pop one")
                          .put("publish/tumboUi_1.json", "{}");

        // The first start fills the folder and stamps it.
        AssetFolder first = new AssetFolder(v1, "quobo", folder);
        check(first.installedVersion() == null, "no version before the first start");
        check(first.update("1"), "the first start unpacks");
        check(contents(folder).equals(expected(v1)), "every file, whole: " + contents(folder));
        check("1".equals(first.installedVersion()), "stamped with its version");
        check(noLeftovers(folder), "nothing left beside the folder");

        // The same version again copies nothing: an edited file stays as it is.
        write(new File(folder, "ball/ball007.png"), "edited");
        v1.opened.clear();
        check(!new AssetFolder(v1, "quobo", folder).update("1"), "the same version is skipped");
        check(v1.opened.isEmpty(), "nothing was opened: " + v1.opened);
        check(read(new File(folder, "ball/ball007.png")).equals("edited"), "nothing was copied");

        // A new version replaces the whole folder: changed, new and dropped files alike.
        check(new AssetFolder(v2, "quobo", folder).update("2"), "a new version unpacks");
        check(
            contents(folder).equals(expected(v2)), "the new version's files: " + contents(folder));
        check("2".equals(first.installedVersion()), "stamped with the new version");
        check(noLeftovers(folder), "nothing left beside the folder after a replace");

        // A copy cut short keeps the last whole one and leaves nothing half-written behind.
        Packaged v3 = new Packaged()
                          .put("ball/ball007.png", "ball three")
                          .put("music/04pop.mp3", "a long pop that breaks off half way")
                          .put("zz/last.png", "never reached");
        v3.failing = "quobo/music/04pop.mp3";
        boolean threw = false;
        try {
            new AssetFolder(v3, "quobo", folder).update("3");
        } catch (IOException e) {
            threw = true;
        }
        check(threw, "a broken read is reported");
        check("2".equals(first.installedVersion()), "the folder still says version 2");
        check(contents(folder).equals(expected(v2)),
            "and holds version 2 whole: " + contents(folder));
        check(noLeftovers(folder), "the partial copy was removed");
        v3.failing = null;
        check(new AssetFolder(v3, "quobo", folder).update("3"), "the next start unpacks again");
        check(contents(folder).equals(expected(v3)), "whole this time: " + contents(folder));

        // A start killed half way: a partial ".new" without a stamp, the old copy moved aside and
        // not yet replaced. Neither is taken; the next start copies afresh.
        File fresh = new File(folder.getPath() + ".new");
        File old = new File(folder.getPath() + ".old");
        write(new File(fresh, "ball/ball007.png"), "ball fo");
        check(folder.renameTo(old), "moves the folder aside as a killed start would");
        AssetFolder afterKill = new AssetFolder(v2, "quobo", folder);
        check(afterKill.installedVersion() == null, "no folder, no version");
        check(afterKill.update("3"), "a start after the kill unpacks");
        check(contents(folder).equals(expected(v2)), "from the package, not the leftovers");
        check(noLeftovers(folder), "the leftovers are gone");

        // A folder from before stamps existed is never taken as current.
        File unstamped = new File(folder.getParentFile(), "unstamped");
        write(new File(unstamped, "ball/ball007.png"), "an old build's copy");
        check(
            new AssetFolder(v1, "quobo", unstamped).update("1"), "an unstamped folder is refilled");
        check(contents(unstamped).equals(expected(v1)), "with the package's files");

        // Names that would leave the folder, or forge the stamp, and an empty package: refused,
        // and nothing is stamped.
        String[][] refused = {{".."}, {"a/../../b"}, {AssetFolder.STAMP}, {""}, {}};
        for (String[] names : refused) {
            File target = new File(folder.getParentFile(), "refused");
            boolean failed = false;
            try {
                new AssetFolder(new Listing(names), "quobo", target).update("1");
            } catch (IOException e) {
                failed = true;
            }
            check(failed, "refuses the package " + Arrays.toString(names));
            check(!target.exists() && noLeftovers(target),
                "and leaves nothing for " + Arrays.toString(names));
        }
    }

    // The game's own assets, through a source that reads them as the APK packs them.
    static void gameAssets(File assets, File folder) throws IOException {
        AssetFolder.Source tree = new AssetFolder.Source() {
            File file(String path) {
                return new File(assets, path.substring("quobo".length()));
            }

            @Override
            public String[] list(String path) {
                String[] names = file(path).list();
                if (names == null)
                    return new String[0];
                Arrays.sort(names);
                return names;
            }

            @Override
            public InputStream open(String path) throws IOException {
                return new FileInputStream(file(path));
            }
        };
        AssetFolder game = new AssetFolder(tree, "quobo", folder);
        check(game.update("1.0 100"), "the game's assets unpack");
        Map<String, String> copied = contents(folder);
        Map<String, String> original = contents(assets);
        check(!original.isEmpty() && copied.equals(original),
            "every asset arrives whole: " + copied.size() + " of " + original.size());
        check(!game.update("1.0 100"), "and only once");
    }

    // --- the stop on destroy -----------------------------------------------------------------

    // A render thread: runs queued work until told to end, or ends at once without taking any.
    static final class RenderThread extends Thread {
        final LinkedBlockingQueue<Runnable> queue = new LinkedBlockingQueue<>();
        final boolean takesWork;

        RenderThread(boolean takesWork) {
            this.takesWork = takesWork;
        }

        @Override
        public void run() {
            if (!takesWork)
                return;
            try {
                for (Runnable work; (work = queue.take()) != END;) work.run();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }

        static final Runnable END = () -> {};
    }

    static void gameStop() throws InterruptedException {
        // Whether the render thread takes the queue, and what the activity then sees.
        Object[][] cases = {
            // takes work, asked, waits for it, ran on the render thread
            {true, true, true, "render"},
            {false, true, false, "ui"},
            {true, false, false, "none"},
            {false, false, false, "none"},
        };
        for (Object[] row : cases) {
            boolean takesWork = (Boolean) row[0];
            boolean asked = (Boolean) row[1];
            String where = (String) row[3];
            List<String> ranOn = Collections.synchronizedList(new ArrayList<>());
            RenderThread render = new RenderThread(takesWork);
            GameStop stop =
                new GameStop(() -> ranOn.add(Thread.currentThread() == render ? "render" : "ui"));
            render.start();
            // onDestroy: ask, queue, wait a moment.
            if (asked) {
                stop.ask();
                render.queue.add(stop::runIfAsked);
            }
            boolean waited = stop.awaitRun(takesWork && asked ? 60_000 : 0);
            check(
                waited == (Boolean) row[2], "the wait sees the stop run: " + Arrays.toString(row));
            // The view leaves its window: the render thread ends, then the fallback.
            render.queue.add(RenderThread.END);
            render.join();
            stop.runIfAsked();
            stop.runIfAsked();
            List<String> want = where.equals("none") ? List.of() : List.of(where);
            check(ranOn.equals(want), "ran " + ranOn + " for " + Arrays.toString(row));
        }

        // Two threads reaching it together still run it once.
        for (int round = 0; round < 200; ++round) {
            AtomicInteger runs = new AtomicInteger();
            GameStop stop = new GameStop(runs::incrementAndGet);
            stop.ask();
            CountDownLatch go = new CountDownLatch(1);
            Thread other = new Thread(() -> {
                awaitQuietly(go);
                stop.runIfAsked();
            });
            other.start();
            go.countDown();
            stop.runIfAsked();
            other.join();
            check(runs.get() == 1, "once with two threads, round " + round + ": " + runs.get());
        }
    }

    static void awaitQuietly(CountDownLatch latch) {
        try {
            latch.await();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    // --- one answer per video ----------------------------------------------------------------

    static void videoAnswer() throws InterruptedException {
        // The reports an ad SDK gives, in order, and the one result the game must hear.
        Object[][] cases = {
            {"w", VideoAnswer.WATCHED},
            {"n", VideoAnswer.NOT_WATCHED},
            {"wn", VideoAnswer.WATCHED},
            {"nw", VideoAnswer.NOT_WATCHED},
            {"ww", VideoAnswer.WATCHED},
            {"nnw", VideoAnswer.NOT_WATCHED},
        };
        for (Object[] row : cases) {
            String reports = (String) row[0];
            List<int[]> heard = new ArrayList<>();
            VideoAnswer answer =
                new VideoAnswer(13, (id, result) -> heard.add(new int[] {id, result}));
            check(!answer.isAnswered(), "unanswered at first");
            int accepted = 0;
            for (char report : reports.toCharArray()) {
                if (report == 'w' ? answer.watched() : answer.notWatched())
                    ++accepted;
            }
            check(accepted == 1, "one report taken of " + reports);
            check(heard.size() == 1 && heard.get(0)[0] == 13 && heard.get(0)[1] == (Integer) row[1],
                "the game hears the first of " + reports);
            check(answer.isAnswered(), "answered after " + reports);
        }

        // Callbacks on several threads at once: still one result.
        for (int round = 0; round < 200; ++round) {
            AtomicInteger results = new AtomicInteger();
            VideoAnswer answer = new VideoAnswer(7, (id, result) -> results.incrementAndGet());
            CountDownLatch go = new CountDownLatch(1);
            List<Thread> threads = new ArrayList<>();
            for (int t = 0; t < 4; ++t) {
                boolean watched = t % 2 == 0;
                Thread thread = new Thread(() -> {
                    awaitQuietly(go);
                    if (watched)
                        answer.watched();
                    else
                        answer.notWatched();
                });
                thread.start();
                threads.add(thread);
            }
            go.countDown();
            for (Thread thread : threads) thread.join();
            check(results.get() == 1, "one result from four threads, round " + round);
        }
    }

    static void deleteTree(File file) {
        File[] children = file.listFiles();
        if (children != null)
            for (File child : children) deleteTree(child);
        file.delete();
    }
}
