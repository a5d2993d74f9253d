// What a world read from a zip or a folder may hold, and the error that
// says why one is refused (its message is for the player).
import { showName } from './names.js';

export const LIMITS = { zipBytes: 16 << 20, fileBytes: 1 << 20, worldBytes: 64 << 20, files: 5000 };

export class WorldError extends Error {}

export const mib = (n) => n / (1 << 20) + ' MiB';
export const quoted = (key) => '"' + showName(key) + '"';
