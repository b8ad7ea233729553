// The APK's assets as a folder of files, filled on the first start and again for each new version.
package com.ravine.quobo;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;

/**
 * The game's library opens its assets by path, so the packaged files are copied once to a folder
 * of the app and stay there until the app's version changes.
 *
 * <p>The folder is complete exactly when it holds the stamp file naming the version it was filled
 * from: a new version is unpacked beside it (into a folder named after it with ".new"), the
 * stamp is written last, and only then is the new folder moved into place. A copy cut short (a
 * full disk, a read that fails, the process killed) never leaves a stamped folder behind, so the
 * next start unpacks again instead of taking a partial file for a whole one.
 *
 * <p>Plain Java: no Android class appears here, so the desktop JVM tests it with a folder as the
 * source; the activity gives it the APK's {@code AssetManager}.
 */
public final class AssetFolder {
    /** Where the packaged files come from. */
    public interface Source {
        /** The entries of folder {@code path}; empty (or null) for a file or a missing name. */
        String[] list(String path) throws IOException;

        /** The bytes of file {@code path}. */
        InputStream open(String path) throws IOException;
    }

    /** The stamp file: its text is the version the folder was filled from. */
    public static final String STAMP = ".quobo-version";

    private final Source source;
    private final String root;
    private final File folder;

    /**
     * @param source the packaged files
     * @param root the folder of {@code source} that holds the assets ("quobo" in the APK)
     * @param folder the folder they are copied to (made when missing)
     */
    public AssetFolder(Source source, String root, File folder) {
        this.source = source;
        this.root = root;
        this.folder = folder;
    }

    /** The folder the game reads its assets from. */
    public File folder() {
        return folder;
    }

    /** The version the folder holds a complete copy of, or null. */
    public String installedVersion() {
        File stamp = new File(folder, STAMP);
        if (!stamp.isFile())
            return null;
        try (InputStream in = new FileInputStream(stamp)) {
            ByteArrayOutputStream text = new ByteArrayOutputStream();
            byte[] buffer = new byte[256];
            for (int n; (n = in.read(buffer)) > 0;) text.write(buffer, 0, n);
            return new String(text.toByteArray(), StandardCharsets.UTF_8);
        } catch (IOException e) {
            return null;
        }
    }

    /**
     * Makes the folder a complete copy of the packaged files of {@code version}.
     *
     * @return true when it copied them, false when the folder held that version already
     * @throws IOException when the copy could not be completed; the folder then holds what it
     *     held before (possibly nothing), never a partial copy under a stamp
     */
    public boolean update(String version) throws IOException {
        if (version.equals(installedVersion()))
            return false;
        File fresh = new File(folder.getPath() + ".new");
        File old = new File(folder.getPath() + ".old");
        // Left by a start that was killed half way: neither is ever read.
        deleteTree(fresh);
        deleteTree(old);
        if (!fresh.mkdirs())
            throw new IOException("cannot make " + fresh);
        try {
            copyTree(root, fresh);
            writeStamp(new File(fresh, STAMP), version);
        } catch (IOException | RuntimeException e) {
            deleteTree(fresh);
            throw e;
        }
        // The old copy steps aside before the new one takes its name; a kill in between leaves
        // no folder, so the next start copies again.
        if (folder.exists() && !folder.renameTo(old)) {
            deleteTree(fresh);
            throw new IOException("cannot move " + folder + " aside");
        }
        if (!fresh.renameTo(folder))
            throw new IOException("cannot move " + fresh + " into place");
        deleteTree(old);
        return true;
    }

    private void copyTree(String from, File to) throws IOException {
        String[] names = source.list(from);
        if (names == null)
            names = new String[0];
        // An empty copy would be stamped as whole and the game would find nothing.
        if (names.length == 0 && from.equals(root)) {
            throw new IOException("nothing is packaged under '" + root + "'");
        }
        for (String name : names) {
            // The source names the files; none may reach out of the folder.
            if (name.isEmpty() || name.equals(".") || name.equals("..") || name.contains("/")
                || name.contains("\\") || name.equals(STAMP)) {
                throw new IOException("refusing the packaged name '" + name + "' in " + from);
            }
            String path = from + "/" + name;
            File target = new File(to, name);
            String[] inner = source.list(path);
            if (inner != null && inner.length > 0) {
                if (!target.mkdir())
                    throw new IOException("cannot make " + target);
                copyTree(path, target);
            } else {
                copyFile(path, target);
            }
        }
    }

    private void copyFile(String path, File target) throws IOException {
        try (InputStream in = source.open(path);
             FileOutputStream out = new FileOutputStream(target)) {
            byte[] buffer = new byte[1 << 16];
            for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
            // On the disk before the stamp says the copy is whole, or a power cut could leave
            // a stamped folder with empty files.
            out.getFD().sync();
        }
    }

    private static void writeStamp(File stamp, String version) throws IOException {
        try (FileOutputStream out = new FileOutputStream(stamp)) {
            out.write(version.getBytes(StandardCharsets.UTF_8));
            out.getFD().sync();
        }
    }

    private static void deleteTree(File file) {
        if (!file.exists())
            return;
        // A link is removed, never followed.
        File[] children = file.isDirectory() && !isLink(file) ? file.listFiles() : null;
        if (children != null)
            for (File child : children) deleteTree(child);
        if (!file.delete())
            System.err.println("quobo: cannot delete " + file);
    }

    // java.nio.file is missing on older phones: a link is a file whose real path is elsewhere.
    private static boolean isLink(File file) {
        try {
            File parent = file.getAbsoluteFile().getParentFile();
            return parent == null
                || !file.getCanonicalPath().equals(
                    new File(parent.getCanonicalFile(), file.getName()).getPath());
        } catch (IOException e) {
            return true;
        }
    }
}
